/*
 * Keeps two copies of one instrument: the one loaded from the manager's working copy and the one
 * built from the entry fields. Loading fills both; preparing a new or copied instrument empties
 * the loaded copy, so a valid entry compares as changed against it. The entry check builds a
 * candidate from the inputs, asks the setup manager for the type id, the interface kind and the
 * emulation, and replaces the edited copy only when every step passes. Every lookup is followed by
 * a check against one mark taken before the first, so a refused read ends the check instead of its
 * empty answer being stored. Lines of the manager's editor list are parsed here as well.
 */
#include "ui/management/InstrumentEditorClass.h"

#include "data/InstrumentManagerClass.h"
#include "data/SetupManagerClass.h"
#include "platform/MessageBoxes.h"

namespace {

// The text between two quoted items: a closing quote, a comma and an opening quote.
const QString separator = QStringLiteral("\",\"");
// The items from the device type name on, which the line's end gives back.
constexpr int trailingItems = 4;

void showInvalid(const QStringList& lines)
{
    showError(messageLines(lines));
}

} // namespace

// Index 1, "Protokollierung", is the mode that loggingMode gives new instruments.
const QStringList TInstrumentEditor::operationModeItems{QStringLiteral("Datenanzeige"),
                                                        QStringLiteral("Protokollierung"),
                                                        QStringLiteral("Überwachung")};

TInstrumentEditor::TInstrumentEditor(TInstrumentManager& instruments, TSetupManager& setups)
    : instruments(instruments), setups(setups)
{}

void TInstrumentEditor::clear()
{
    stored.clear();
    changed.clear();
}

void TInstrumentEditor::load(qint64 id)
{
    TInstrumentInformation instrument;
    instrument.ID = id;
    // A failed read leaves a cleared instrument, so both copies come out empty.
    if (!instruments.readEditInstrument(instrument))
        instrument.clear();
    stored = instrument;
    changed = instrument;
}

void TInstrumentEditor::prepareNewInstrument()
{
    clear();
    // Only the edited copy is filled; the loaded copy stays empty, which is what a valid entry is
    // compared with.
    changed.FIELDBUS_ADDRESS = instruments.getFreeBusAddress();
    changed.OPERATION_MODE = loggingMode;
}

void TInstrumentEditor::prepareCopiedInstrument()
{
    // Starting from a fresh object drops every field not copied below, such as the id and the
    // update flags.
    TInstrumentInformation copy;
    copy.DEVICETYPE_ID = changed.DEVICETYPE_ID;
    copy.EMULATIONTYPE_ID = changed.EMULATIONTYPE_ID;
    copy.OPERATION_MODE = changed.OPERATION_MODE;
    copy.DESCRIPTION = changed.DESCRIPTION;
    copy.SERIAL_NUMBER = changed.SERIAL_NUMBER;
    copy.setUseFieldbus(changed.usesFieldbus());
    // A fieldbus copy takes the first free bus address so that it does not clash with the
    // original; a network one keeps its address value.
    copy.FIELDBUS_ADDRESS = changed.usesFieldbus() ? instruments.getFreeBusAddress() : changed.FIELDBUS_ADDRESS;
    copy.IP_ADDRESS = changed.IP_ADDRESS;
    // The loaded copy is emptied so that the copy counts as a new record.
    stored.clear();
    changed = copy;
}

TEnteredData TInstrumentEditor::processEnteredInstrumentData(const TInstrumentInputs& inputs)
{
    // The three required texts are checked in this order; only the first missing one is reported.
    if (inputs.serialNumber.isEmpty()) {
        showInvalid({QStringLiteral("Für jede Zentrifuge ist die Eingabe einer Fabriknummer erforderlich.")});
        return TEnteredData::Invalid;
    }
    if (inputs.description.isEmpty()) {
        showInvalid({QStringLiteral("Für jede Zentrifuge ist die Eingabe einer Bezeichnung erforderlich.")});
        return TEnteredData::Invalid;
    }
    if (inputs.deviceTypeName.isEmpty()) {
        showInvalid({QStringLiteral("Um die Zentrifuge anlegen zu können, ist die Auswahl"),
                     QStringLiteral("eines Zentrifugentyps notwendig.")});
        return TEnteredData::Invalid;
    }
    // The work is done on a copy so that an invalid entry leaves the edited instrument untouched.
    TInstrumentInformation candidate = changed;
    candidate.SERIAL_NUMBER = inputs.serialNumber;
    candidate.DESCRIPTION = inputs.description;
    // One mark serves every lookup of this check: each later catalogueAnswered covers all reads
    // since here, so a refusal earlier in the chain is still seen.
    const TReadOutcomes::TMark mark = setups.readOutcomes().mark();
    candidate.DEVICETYPE_ID = setups.getDeviceTypeId(inputs.deviceTypeName);
    // Checked at once, so that a type id from a refused read never decides the interface below.
    if (!catalogueAnswered(setups.readOutcomes(), mark))
        return TEnteredData::Invalid;
    candidate.setUseFieldbus(setups.isFieldbusDeviceType(inputs.deviceTypeName));
    if (!catalogueAnswered(setups.readOutcomes(), mark))
        return TEnteredData::Invalid;
    if (candidate.usesFieldbus()) {
        // Combo indexes start at 0 and bus addresses at 1: index 0 is address 1, index 29 address
        // 30, and no selection (-1) gives 0.
        candidate.FIELDBUS_ADDRESS = inputs.busAddressIndex + 1;
        candidate.OPERATION_MODE = inputs.operationModeIndex;
        // A fieldbus instrument keeps no IP address.
        candidate.IP_ADDRESS.clear();
    } else if (!takeNetworkData(inputs, mark, candidate)) {
        return TEnteredData::Invalid;
    }
    changed = candidate;
    // Unchanged when the entry equals the loaded instrument, so the caller can skip storing it.
    return changed.isEqual(stored) ? TEnteredData::Unchanged : TEnteredData::Changed;
}

bool TInstrumentEditor::takeNetworkData(const TInstrumentInputs& inputs, const TReadOutcomes::TMark& mark,
                                        TInstrumentInformation& candidate)
{
    if (inputs.ipAddress.isEmpty()) {
        showInvalid({QStringLiteral("Für eine Zentrifuge mit Netzwerkschnittstelle ist die"),
                     QStringLiteral("Angabe einer gültigen IP-Adresse notwendig.")});
        return false;
    }
    if (!isIpv4Address(inputs.ipAddress)) {
        showInvalid({QStringLiteral("Die eingegebene Netzwerkadresse entspricht nicht dem Aufbau einer"),
                     QStringLiteral("gültigen IPV4 Adresse. Bitte prüfen Sie die Eingabe.")});
        return false;
    }
    // The fieldbus fields and the emulation are reset before the lookup, so a type without
    // emulations is stored with emulation 0.
    candidate.FIELDBUS_ADDRESS = 0;
    candidate.OPERATION_MODE = 0;
    candidate.IP_ADDRESS = inputs.ipAddress;
    candidate.EMULATIONTYPE_ID = 0;
    const bool emulated = setups.hasEmulationTypes(candidate.DEVICETYPE_ID);
    if (!catalogueAnswered(setups.readOutcomes(), mark))
        return false;
    // No emulation is required when the device type has none.
    if (!emulated)
        return true;
    if (inputs.emulationName.isEmpty()) {
        showInvalid({QStringLiteral("Um die Zentrifuge anlegen zu können, ist die Auswahl"),
                     QStringLiteral("eines Emulationstyps notwendig.")});
        return false;
    }
    candidate.EMULATIONTYPE_ID = setups.getEmulationTypeId(inputs.emulationName);
    // The emulation id is only kept when the catalogue answered this lookup as well.
    return catalogueAnswered(setups.readOutcomes(), mark);
}

bool TInstrumentEditor::isIpv4Address(const QString& text)
{
    static const TRegExpr pattern = [] {
        TRegExpr compiled;
        compiled.compile(QStringLiteral(
            R"(^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$)"));
        return compiled;
    }();
    return pattern.matchesWhole(text);
}

// The line is the six items, each in double quotes and followed by a comma, then the mark.
// Only the serial number and the description may hold the separator: the serial number
// ends at the first one, the other items are counted from the end.
TInstrumentLine TInstrumentEditor::parseEditListLine(const QString& line)
{
    TInstrumentLine parsed;
    // The mark is the last character, and '+' means updates are pending.
    parsed.updatesPending = line.endsWith(u'+');
    // One character is cut at the front, the opening quote, and three at the back: the closing
    // quote, the comma and the mark. Example: a line ending in "7",+ gives an inner text ending in
    // 7.
    const QString inner = line.mid(1, line.size() - 4);
    const qsizetype afterSerial = inner.indexOf(separator);
    QStringList tail;
    qsizetype end = inner.size();
    for (int item = 0; item < trailingItems; ++item) {
        // Each pass steps one separator back from the end, collecting the id, the IP address, the
        // bus address and the type name in that reverse order; prepend puts them back in line
        // order.
        const qsizetype before = inner.lastIndexOf(separator, end - 1);
        // Too few separators after the serial number, or none at all, returns the line's pending
        // mark only, with empty texts and id 0.
        if (before <= afterSerial)
            return parsed;
        tail.prepend(inner.mid(before + separator.size(), end - before - separator.size()));
        end = before;
    }
    parsed.serialNumber = inner.left(afterSerial);
    // The description is everything between the first separator and the first of the four trailing
    // ones, so any separators inside it are kept.
    parsed.description = inner.mid(afterSerial + separator.size(), end - afterSerial - separator.size());
    parsed.deviceTypeName = tail[0];
    parsed.busAddress = tail[1];
    parsed.ipAddress = tail[2];
    // Text that is not a number gives id 0.
    parsed.id = tail[3].toLongLong();
    return parsed;
}

QString TInstrumentEditor::displayName(const QString& serialNumber, const QString& description)
{
    return joinedRecordName(serialNumber, description, QStringLiteral("<unbenannte Zentrifuge>"));
}
