#pragma once

#include "comm/Net_type.h"
#include "ui/main/BusDeviceDisplayClass.h"

#include <QHash>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <optional>

class TDeviceWindowManager;
class TRoundedTile;

// Device windows in the main window's client area have a title and no border icons.
inline constexpr Qt::WindowFlags deviceWindowFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// What the six bus device windows share: a window in the main window's client area bound
// to one fieldbus centrifuge, which it names in its title and shows from the record.  The
// window keeps the device's bus address and looks the record up at every refresh, so a
// communication stop that frees the records leaves it with nothing to draw.  The user
// cannot close it: only the program does (`closeByProgram`).
class TBusDeviceWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    ~TBusDeviceWindow() override;

    TBusDeviceModel model() const { return deviceModel; }
    std::optional<qint32> busAddress() const { return address; }
    qint64 instrumentId() const { return instrument; }
    virtual bool isDetail() const = 0;

    // Binds the window to the record (again, for a detail window), shows the title and
    // draws everything anew.
    void Fenster_einrichten(const tZentrifugendaten& record);
    void Fenster_aktualisieren();

    void BtnBarcodeEingabeClick();
    void BtnSperreAufhebenClick();
    void BtnMeldungClick();

    void closeByProgram();
    // The text of a value label, by its name ("Wert1Value").
    QString valueText(const QString& name) const;

    QWidget* client;
    QLabel* Fehlermeldung;
    QLabel* Statusmeldung;
    QLabel* Laufmeldung;
    QLabel* TimeProgress;
    QToolButton* BtnBarcodeEingabe;
    QToolButton* BtnSperreAufheben;
    QToolButton* BtnMeldung;

protected:
    TBusDeviceWindow(TBusDeviceModel model, TDeviceWindowManager& manager, const QSize& clientSize);

    // Null when the device is gone or the window is not bound.
    tZentrifugendaten* record() const;
    TDeviceWindowManager* manager() const { return owner; }

    virtual TDisplayTexts displayTexts(const tZentrifugendaten& record) const = 0;
    // The run display of steps 7 to 10, and its removal outside them.
    virtual void showRunDisplay(const tZentrifugendaten& record) = 0;
    virtual void hideRunDisplay() = 0;

    TRoundedTile* addTile(const QRect& geometry);
    QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                     int pointSize = 8, bool bold = false, Qt::Alignment alignment = Qt::AlignCenter);
    // A label whose text the refresh writes from the display texts.
    QLabel* addValueLabel(QWidget* parent, const char* name, const QRect& geometry, int pointSize = 8,
                          bool bold = false);
    void followRecord(QLabel* label) { valueLabels.insert(label->objectName(), label); }
    // The message tile's labels and buttons; the buttons' top-left corner given.
    void addMessageLines(QWidget* tile, const QRect& line, const QRect& timeLine);
    void addButtons(QWidget* parent, const QPoint& first);

    void closeEvent(QCloseEvent* event) override;

private:
    void Fenstertitel_anzeigen(const tZentrifugendaten& record);
    void Werte_anzeigen(const tZentrifugendaten& record);
    void Fehlermeldung_anzeigen(const tZentrifugendaten& record);
    void Statusmeldung_anzeigen(const tZentrifugendaten& record);
    void Schaltflaechen_einrichten(const tZentrifugendaten& record);
    void Zentrifuge_entsperren(tZentrifugendaten& record);
    QToolButton* addButton(QWidget* parent, const char* name, const QPoint& at, QStyle::StandardPixmap icon,
                           const QString& hint, void (TBusDeviceWindow::*click)(),
                           const QString& failedAction);

    TBusDeviceModel deviceModel;
    QPointer<TDeviceWindowManager> owner;
    std::optional<qint32> address;
    qint64 instrument = 0;
    QHash<QString, QLabel*> valueLabels;
    bool closeAllowed = false;
};
