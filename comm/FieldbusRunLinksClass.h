#pragma once

#include "comm/Net_type.h"

#include <QString>

class TAsciiExportHandler;
class TBagScheduleManager;
class TConfigurationHandler;
class TFieldbusDataContext;
class TFieldbusTelegramLayer;
class TProductManager;
class TProgramConfiguration;
class TRegExpr;
class TResultCodeManager;
class TRunManager;
class TRunReviewMessageHandler;
class TUserManager;

// The windows the run cycle and the barcode processing of a fieldbus centrifuge speak to.
class TFieldbusRunWindows
{
public:
    virtual ~TFieldbusRunWindows() = default;

    // A message window the operator closes (`TWndTextMessage`).
    virtual void showTextMessage(const QString& text) = 0;
    // The warning that runs could not be stored (`TWndRunProcessingWarning`), not modal: its
    // whole text, shown and brought to the front.
    virtual void showRunStoreWarning(const QString& text) = 0;
    // A new text for the warning while it is shown, left where it stands; nothing once the
    // person has closed it.
    virtual void updateRunStoreWarning(const QString& text) = 0;
    virtual bool isRunStoreWarningShown() const = 0;
    // The bag list of the bag-input window, when that window is open for the device
    // (`TWndBeutelInput.Beutelliste_ausgeben`).
    virtual void refreshBagList(const tZentrifugendaten& device) = 0;
};

// What the run cycle, the run checks and the barcode processing of the fieldbus ask of the
// rest of the program.  The program body fills it with its single objects; tests with
// their own.
struct TFieldbusRunLinks
{
    const TProgramConfiguration& configuration;
    // "Now" (the start of the current poll cycle) and the setup catalogue, which keeps what
    // the database answered and never waits for its lock.
    TFieldbusDataContext& context;
    // Display texts and commands to the centrifuges.
    TFieldbusTelegramLayer& layer;
    TFieldbusRunWindows& windows;
    const TUserManager& users;
    const TProductManager& products;
    const TResultCodeManager& resultCodes;
    const TBagScheduleManager& bagSchedules;
    // Folders (profiles, run data) and the configured bag-barcode lengths.
    const TConfigurationHandler& folders;
    TRunManager& runs;
    TAsciiExportHandler& exports;
    const TRunReviewMessageHandler& reviews;
    // The shared bag-barcode pattern, used only while `bagPatternReady` holds.
    const TRegExpr& bagPattern;
    const bool& bagPatternReady;
};
