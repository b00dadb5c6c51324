#pragma once

#include "comm/Net_type.h"
#include "ui/main/AlignEdit.h"
#include "ui/main/EnhCBox.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <optional>

class TFieldbusDeviceAccess;

// "Eingabe von Probendaten": what is otherwise scanned at a fieldbus centrifuge, done at
// the PC on that device's record: the bags of the run being loaded (step 3), and the
// result codes of the bags and of the run at its end (step 17).  Created once, hidden and
// shown; it keeps the bound device's bus address, so a device that is gone leaves it
// with nothing to change.  Rejected input shows the reason in the window, never in a box.
class TWndBeutelInput : public QDialog
{
    Q_OBJECT

public:
    static constexpr int listHeight = 176;
    static constexpr int shortListHeight = 131;
    // Set when a checked bag has a result code, and when one has none.
    static constexpr quint8 checkedWithCode = 0x1;
    static constexpr quint8 checkedWithoutCode = 0x2;

    explicit TWndBeutelInput(TFieldbusDeviceAccess& fieldbus, QWidget* parent = nullptr);

    // Binds the window to the record and lays it out for the record's step; the caller
    // shows it.
    void Fenster_initialisieren(const tZentrifugendaten& record);
    // A device window closes: the window closes too when it shows that device (any device
    // for none).
    void Fensterfreigabe_pruefen(std::optional<qint32> busAddress);
    // The run units changed the device's bags: the list follows when the window is open
    // for the device.
    void refreshBagList(const tZentrifugendaten& record);
    std::optional<qint32> boundBusAddress() const { return address; }
    quint8 selectionMask() const { return mask; }

    void Beutelliste_ausgeben();
    void Schaltflaechen_einstellen();
    void CbBeutellisteClickCheck();
    void EdNeuerBeutelChange();
    void BtnBeutelAddClick();
    void BtnBeutelDeleteClick();
    void BtnBagStatAddClick();
    void BtnBagStatDeleteClick();
    void BtnRunStatAddClick();
    void BtnBeutelCloseClick();

    QLabel* LabBeutelliste;
    QListWidget* CbBeutelliste;
    QWidget* PanBarcodeError;
    QLabel* LabBarcodeError;
    QWidget* PanBeutel;
    TAlignEdit* EdNeuerBeutel;
    QPushButton* BtnBeutelDelete;
    QPushButton* BtnBeutelAdd;
    QWidget* PanStatus;
    TEnhComboBox* CbBeutelStatus;
    QPushButton* BtnBagStatDelete;
    QPushButton* BtnBagStatAdd;
    TEnhComboBox* CbLaufStatus;
    QPushButton* BtnRunStatAdd;
    QFrame* BevTrenner;
    QPushButton* BtnBeutelClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildBagPanel();
    void buildStatusPanel();
    void layOutFor(qint32 step);
    void Fensterelemente_sperren();
    void setInputsEnabled(bool enabled);
    std::optional<bool> applyText(int bagIndex, const QString& text);
    void showBarcodeError(const tZentrifugendaten& record);
    void hideBarcodeError();
    void addLine(const QString& text);
    std::vector<int> checkedLines() const;
    tZentrifugendaten* record() const;
    void connectClick(QPushButton* button, void (TWndBeutelInput::*click)(), const QString& failedAction);

    TFieldbusDeviceAccess& fieldbus;
    std::optional<qint32> address;
    quint8 mask = 0;
};
