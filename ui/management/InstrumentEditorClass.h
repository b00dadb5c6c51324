#pragma once

#include "data/InstrumentInformationClass.h"
#include "platform/RegExpr.h"
#include "ui/management/EditorEntries.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TInstrumentManager;
class TSetupManager;

// What the entry fields of the instrument window hold.
struct TInstrumentInputs
{
    QString serialNumber;
    QString description;
    // Empty: no type chosen.
    QString deviceTypeName;
    // -1: nothing chosen.
    int busAddressIndex = -1;
    int operationModeIndex = -1;
    QString ipAddress;
    // Empty: no emulation chosen.
    QString emulationName;
};

// One line of the instrument manager's editor list.
struct TInstrumentLine
{
    QString serialNumber;
    QString description;
    QString deviceTypeName;
    // Empty for a network instrument.
    QString busAddress;
    QString ipAddress;
    qint64 id = 0;
    // Data still to be sent to the instrument.
    bool updatesPending = false;
};

// The instrument window's side of editing one instrument: the instrument as the manager's
// working copy holds it (loaded), the instrument as the entry fields change it (edited),
// and the check of the entry before it goes back to the manager.
class TInstrumentEditor
{
public:
    // The operation modes of a fieldbus instrument, in the order of OPERATION_MODE.
    static const QStringList operationModeItems;
    static constexpr int loggingMode = 1;

    TInstrumentEditor(TInstrumentManager& instruments, TSetupManager& setups);

    const TInstrumentInformation& loaded() const { return stored; }
    const TInstrumentInformation& edited() const { return changed; }

    // Both copies empty.
    void clear();
    // The working copy's instrument with that id into both copies; both are cleared when it
    // is absent.
    void load(qint64 id);
    // A new fieldbus instrument at the first free bus address, logging its runs.
    void prepareNewInstrument();
    // The shown instrument made a new one: its own fields stay, but it has no id and no
    // pending update, and a fieldbus instrument moves to the first free bus address.
    void prepareCopiedInstrument();

    // Checks the inputs; a valid entry becomes the edited instrument.  Invalid inputs show
    // their message and leave the edited instrument as it was.
    TEnteredData processEnteredInstrumentData(const TInstrumentInputs& inputs);

    static bool isIpv4Address(const QString& text);
    // Values are not escaped in the line: the id and the mark are read from its end.
    static TInstrumentLine parseEditListLine(const QString& line);
    // "<unbenannte Zentrifuge>" when both are empty.
    static QString displayName(const QString& serialNumber, const QString& description);

private:
    bool takeNetworkData(const TInstrumentInputs& inputs, const TReadOutcomes::TMark& mark,
                         TInstrumentInformation& candidate);

    TInstrumentManager& instruments;
    TSetupManager& setups;
    TInstrumentInformation stored;
    TInstrumentInformation changed;
};
