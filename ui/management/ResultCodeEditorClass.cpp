/*
 * Implements the result-code editor for two catalogues, run results and bag results. One template
 * calls the manager through a table of member-function pointers. The base class checks the entered
 * barcode and description and parses the manager's list lines. The template keeps two copies of
 * the code: stored as loaded, and changed as edited. load fills both copies before readHistory or
 * the store calls work on them, and each factory binds one catalogue's operations and its import
 * kind.
 */
#include "ui/management/ResultCodeEditorClass.h"

#include "data/BagResultInformationClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/RunResultInformationClass.h"
#include "platform/MessageBoxes.h"

namespace {

// The text between the quoted fields of an edit-list line.
const QString separator = QStringLiteral("\",\"");

// The manager's operations on one catalogue.
template <class TCode>
struct TCatalogueOperations
{
    void (TResultCodeManager::*getLines)(QStringList&) const;
    bool (TResultCodeManager::*readEdit)(TCode&) const;
    bool (TResultCodeManager::*addEdit)(TCode&);
    bool (TResultCodeManager::*updateEdit)(const TCode&);
    bool (TResultCodeManager::*deleteEdit)(const TCode&);
    bool (TResultCodeManager::*getHistory)(const TCode&, TOwnedRecords<TCode>&) const;
    // The kind handed to importResultCodeFile for this catalogue.
    ResultCodeKind kind;
};

template <class TCode>
class TCatalogueEditor final : public TResultCodeEditor
{
public:
    TCatalogueEditor(TResultCodeManager& codes, const TCatalogueOperations<TCode>& operations)
        : codes(codes), operations(operations)
    {}

    QStringList editListLines() const override
    {
        QStringList lines;
        (codes.*operations.getLines)(lines);
        return lines;
    }

    void load(qint64 id) override
    {
        TCode code;
        code.ID = id;
        // A failed read leaves both copies as the cleared code.
        if (!(codes.*operations.readEdit)(code))
            code.clear();
        // Both copies start equal, so processEnteredData finds no change until the inputs differ
        // from the loaded values.
        stored = code;
        changed = code;
    }

    void clear() override
    {
        stored.clear();
        changed.clear();
    }

    const TResultCodeInformation& loaded() const override { return stored; }
    const TResultCodeInformation& edited() const override { return changed; }

    // The manager takes the edited copy by non-const reference, so whatever it writes into that
    // copy while adding stays in it.
    bool addEdited() override { return (codes.*operations.addEdit)(changed); }
    bool updateEdited() override { return (codes.*operations.updateEdit)(changed); }
    bool deleteEdited() override { return (codes.*operations.deleteEdit)(changed); }

    bool readHistory(std::vector<THistoryVersion>& versions) const override
    {
        versions.clear();
        // A code added in this phase has a temporary id, which may be that of another code's
        // old row.
        if (stored.TIME_CREATED == 0)
            return true;
        TOwnedRecords<TCode> list;
        if (!(codes.*operations.getHistory)(stored, list))
            return false;
        // Older rows come from the stored copy's key and become entries that are each compared
        // with the next older one.
        versions = TRecordHistory::versionsOf(list);
        return true;
    }

    bool importFile(const QString& fileName) override
    {
        return codes.importResultCodeFile(fileName, operations.kind);
    }

protected:
    // Gives the base class write access to the edited copy.
    TResultCodeInformation& editedCode() override { return changed; }

private:
    TResultCodeManager& codes;
    const TCatalogueOperations<TCode> operations;
    TCode stored;
    TCode changed;
};

} // namespace

TResultCodeEditor::TResultCodeEditor()
{
    // The pattern is compiled once per editor and then used for every entry check.
    barcodePattern.compile(barcodeExpression);
}

void TResultCodeEditor::prepareCopied()
{
    // Both fields are copied out before clear, because clear empties the copy that edited()
    // returns; the copy keeps only these two fields.
    const QString barcode = edited().BARCODE;
    const QString description = edited().DESCRIPTION;
    clear();
    editedCode().BARCODE = barcode;
    editedCode().DESCRIPTION = description;
}

TEnteredData TResultCodeEditor::processEnteredData(const QString& barcode, const QString& description)
{
    // The checks run in order, and the first failure shows its error and stops. Nothing is written
    // into the edited copy until both checks pass.
    if (!barcodePattern.matchesWhole(barcode)) {
        showError(messageLines({QStringLiteral("Für einen gültigen Befundcode ist die Angabe eines"),
                                QStringLiteral("Barcodes notwendig!")}));
        return TEnteredData::Invalid;
    }
    if (description.isEmpty()) {
        showError(messageLines({QStringLiteral("Für einen gültigen Befundcode ist die Angabe einer"),
                                QStringLiteral("Beschreibung notwendig!")}));
        return TEnteredData::Invalid;
    }
    editedCode().BARCODE = barcode;
    editedCode().DESCRIPTION = description;
    // A change is judged against the loaded copy, so typing back the original values gives
    // Unchanged.
    if (barcode == loaded().BARCODE && description == loaded().DESCRIPTION)
        return TEnteredData::Unchanged;
    return TEnteredData::Changed;
}

// Nothing in the line is escaped: the barcode ends at the first separator (a barcode holds
// no quote sign), the id follows the last one.
TResultCodeLine TResultCodeEditor::parseEditListLine(const QString& line)
{
    // For "123","Blood, clotted","42" the barcode is 123, the description is Blood, clotted and
    // the id is 42. The description may itself hold the separator, because it is cut between the
    // first and the last one.
    const QString inner = line.mid(1, line.size() - 2);
    const qsizetype afterBarcode = inner.indexOf(separator);
    const qsizetype beforeId = inner.lastIndexOf(separator);
    // With fewer than three fields, the whole inner text becomes the barcode, with an empty
    // description and id 0.
    if (afterBarcode < 0 || beforeId <= afterBarcode)
        return {inner, {}, 0};
    const qsizetype descriptionStart = afterBarcode + separator.size();
    // An id text that is not a number converts to 0.
    return {inner.left(afterBarcode), inner.mid(descriptionStart, beforeId - descriptionStart),
            inner.mid(beforeId + separator.size()).toLongLong()};
}

QString TResultCodeEditor::displayName(const QString& barcode, const QString& description)
{
    return joinedRecordName(barcode, description, QStringLiteral("<unbenannter Befundcode>"));
}

void TResultCodeEditor::buildBarcodeLists(const QStringList& lines, QStringList& codes, QStringList& labels)
{
    codes.clear();
    labels.clear();
    for (const QString& line : lines) {
        const TResultCodeLine code = parseEditListLine(line);
        // Lines without a barcode are left out of both lists, so codes and labels stay the same
        // length and in the same order.
        if (code.barcode.isEmpty())
            continue;
        codes << code.barcode;
        labels << code.description;
    }
}

std::unique_ptr<TResultCodeEditor> makeRunResultEditor(TResultCodeManager& codes)
{
    // The pointers are aggregate-initialised, so their order must follow the fields of
    // TCatalogueOperations.
    return std::make_unique<TCatalogueEditor<TRunResultInformation>>(
        codes, TCatalogueOperations<TRunResultInformation>{
                   &TResultCodeManager::getRunResultEditListLines, &TResultCodeManager::readEditRunResult,
                   &TResultCodeManager::addEditRunResult, &TResultCodeManager::updateEditRunResult,
                   &TResultCodeManager::deleteEditRunResult, &TResultCodeManager::getRunResultHistory,
                   rckRunCodes});
}

std::unique_ptr<TResultCodeEditor> makeBagResultEditor(TResultCodeManager& codes)
{
    return std::make_unique<TCatalogueEditor<TBagResultInformation>>(
        codes, TCatalogueOperations<TBagResultInformation>{
                   &TResultCodeManager::getBagResultEditListLines, &TResultCodeManager::readEditBagResult,
                   &TResultCodeManager::addEditBagResult, &TResultCodeManager::updateEditBagResult,
                   &TResultCodeManager::deleteEditBagResult, &TResultCodeManager::getBagResultHistory,
                   rckBagCodes});
}
