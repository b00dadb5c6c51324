#pragma once

#include "comm/FieldbusDeviceSearchClass.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

class TFieldbusSearchPartners;
class TFieldbusTelegramLayer;

// The modal search for fieldbus centrifuges, opened from the instrument window while
// communication is stopped: it asks the bus addresses 1 to 30 for a centrifuge and, when the
// search is accepted, offers what it found as new instruments.  A search that finds nothing
// says why.
class TWndSearchDevice : public QDialog
{
    Q_OBJECT

public:
    // The bits of the buttons that Freigaben_setzen enables.
    enum TButtonBit
    {
        startBit = 1,
        stopBit = 2,
        acceptBit = 4,
        discardBit = 8,
    };

    TWndSearchDevice(TFieldbusTelegramLayer& layer, TFieldbusSearchPartners& partners, QWidget* parent = nullptr);

    // Shows the window modally: OK when the search result was accepted.
    int execute();
    // The automatic log-off discards the result; a search in hand ends after the address it
    // asks.
    void closeByAutoLogOff();

    // After an accepted search: a new instrument per centrifuge found, in address order.
    const TInstrumentsDataArray& foundInstruments() const { return instruments; }
    TInstrumentsDataArray& foundInstruments() { return instruments; }
    bool isSearching() const { return searching; }

    void FormShow();
    void Freigaben_setzen(int buttons);
    void BtnStartSearchClick();
    void BtnStopSearchClick();
    void BtnSearchAcceptClick();
    void BtnSearchDiscardClick();

    QTableWidget* HgSearchGrid;
    QLabel* LabSearchStatus;
    QPushButton* BtnStartSearch;
    QPushButton* BtnStopSearch;
    QPushButton* BtnSearchAccept;
    QPushButton* BtnSearchDiscard;

public slots:
    // While the bus is asked, Escape only stops the search.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Suchergebnis_auswerten();
    void reportNothingFound();

    TFieldbusDeviceSearch search;
    std::vector<TFoundDevice> found;
    TInstrumentsDataArray instruments;
    bool stopRequested = false;
    bool searching = false;
    bool closeAfterSearch = false;
};
