/*
 * Holds the bag and run result-code catalogues and forwards lookups, editing and network bodies to
 * them. Each catalogue gets its own table of database-handler operations and its own error codes.
 * commitEditing writes the run codes as a share of the bag codes' commit. After the writes, it
 * asks the instrument manager, when one is set, for updates. importResultCodeFile reads an old
 * .cfg file, whose version picks a layout, and adds the used slots of the asked kinds as edits to
 * the open editing phase.
 */
#include "data/ResultCodeManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/LegacyRecordReaderClass.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

TResultCodeManager* ResultCodeManager = nullptr;

namespace {

// The context of every code this file collects, including the catalogues' own refusals.
const QString className = QStringLiteral("TResultCodeManager");

// The pointers follow the order of TResultCodeTable's fields: add, modify, remove, get, active
// list, history.
const TResultCodeTable<TBagResultInformation> bagTable{
    DatabaseTable::BagResults,
    &TDatabaseHandler::addBagResult,
    &TDatabaseHandler::modifyBagResult,
    &TDatabaseHandler::deleteBagResult,
    &TDatabaseHandler::getBagResult,
    &TDatabaseHandler::getActiveBagResults,
    &TDatabaseHandler::getBagResultHistory,
};

const TResultCodeTable<TRunResultInformation> runTable{
    DatabaseTable::RunResults,
    &TDatabaseHandler::addRunResult,
    &TDatabaseHandler::modifyRunResult,
    &TDatabaseHandler::deleteRunResult,
    &TDatabaseHandler::getRunResult,
    &TDatabaseHandler::getActiveRunResults,
    &TDatabaseHandler::getRunResultHistory,
};

// --- Old result-code files (".cfg") ---
// One record per file.  Each kind holds its code fields back to back, followed by its
// description fields back to back; the run codes come before the bag codes.

constexpr int codeLength = 32;

struct TResultCodeFileLayout
{
    int version;
    int recordSize;
    int codesPerKind;
    int descriptionLength;
    int runCodesOffset;
    int bagCodesOffset;
};

// Each row gives, per version, the record size, the slots per kind, the description length, and
// the offsets of the run block and the bag block. A version with no row is refused as unknown.
constexpr TResultCodeFileLayout fileLayouts[] = {
    {4, 10603, 20, 50, 7187, 8867},
    {5, 16142, 30, 50, 10708, 13228},
    {6, 16144, 30, 50, 10708, 13228},
    {7, 27920, 50, 100, 9580, 16280},
};

// Recognised, but written by program versions whose files are not taken over.
bool isOldFileVersion(int version)
{
    // Versions 1 to 3 get their own code rather than the unknown-version one.
    return version >= 1 && version <= 3;
}

const TResultCodeFileLayout* findFileLayout(int version)
{
    const auto* found = std::find_if(std::begin(fileLayouts), std::end(fileLayouts),
                                     [version](const auto& layout) { return layout.version == version; });
    return found == std::end(fileLayouts) ? nullptr : found;
}

struct TFileCode
{
    QString barcode;
    QString description;
};

// The used slots of one kind, in slot order; an empty code marks an unused slot.
std::vector<TFileCode> readFileCodes(TLegacyRecordReader& reader, const TResultCodeFileLayout& layout,
                                     int codesOffset)
{
    // Each slot is one byte longer than its text length. Example, version 7 run codes:
    // descriptions start at 9580 + 50 × 33 = 11230 and end at 11230 + 50 × 101 = 16280, where the
    // bag codes begin.
    const int descriptionsOffset = codesOffset + layout.codesPerKind * (codeLength + 1);
    std::vector<TFileCode> codes;
    for (int slot = 0; slot < layout.codesPerKind; ++slot) {
        TFileCode code{
            reader.readShortString(codesOffset + slot * (codeLength + 1), codeLength),
            reader.readShortString(descriptionsOffset + slot * (layout.descriptionLength + 1),
                                   layout.descriptionLength),
        };
        // A slot with an empty barcode is dropped together with its description; the kept codes
        // stay in slot order.
        if (!code.barcode.isEmpty())
            codes.push_back(std::move(code));
    }
    return codes;
}

struct TFileCodes
{
    std::vector<TFileCode> run;
    std::vector<TFileCode> bag;
};

std::optional<TFileCodes> refuseFile(int code)
{
    // Collects the code under the class name and returns no codes, so each refusal takes one line.
    ProgramErrorHandler->addError(className, code);
    return std::nullopt;
}

// The codes of the asked kinds, or none with the file's code collected.
std::optional<TFileCodes> readResultCodeFile(const QString& fileName, qint32 kinds)
{
    TLegacyRecordReader reader;
    // An empty file has no version to read.
    if (!reader.loadFile(fileName) || reader.readVersion() < 0)
        return refuseFile(rcmFileUnreadable);
    const int version = reader.readVersion();
    if (isOldFileVersion(version))
        return refuseFile(rcmOldFileVersion);
    const TResultCodeFileLayout* layout = findFileLayout(version);
    if (!layout)
        return refuseFile(rcmUnknownFileVersion);
    if (!reader.nextRecord(layout->recordSize))
        return refuseFile(rcmFileUnreadable);
    TFileCodes codes;
    // kinds is a set of flags; a kind that was not asked for stays an empty list.
    if (kinds & rckRunCodes)
        codes.run = readFileCodes(reader, *layout, layout->runCodesOffset);
    if (kinds & rckBagCodes)
        codes.bag = readFileCodes(reader, *layout, layout->bagCodesOffset);
    // The reader's failure is checked once, after all slots are read, so any failed read refuses
    // the whole file and nothing is added.
    if (reader.failed())
        return refuseFile(rcmFileUnreadable);
    return codes;
}

template <class TCode>
void addFileCodes(const std::vector<TFileCode>& codes, TResultCodeCatalogue<TCode>& catalogue)
{
    // Each file code becomes a new code with ID 0, added in file order. The answer of addEdit is
    // not checked, so the loop goes on after a refusal.
    for (const TFileCode& fileCode : codes) {
        TCode code;
        code.BARCODE = fileCode.barcode;
        code.DESCRIPTION = fileCode.description;
        catalogue.addEdit(code);
    }
}

} // namespace

TResultCodeManager::TResultCodeManager(TDatabaseHandler& handler)
    : database(handler),
      bagCodes(handler, bagTable, {rcmBagListEmpty, rcmNoSuchBagBarcode, rcmNoSuchBagId, rcmBagBarcodeUsed},
               className),
      runCodes(handler, runTable, {rcmRunListEmpty, rcmNoSuchRunBarcode, rcmNoSuchRunId, rcmRunBarcodeUsed},
               className)
{}

bool TResultCodeManager::loadResultCodes()
{
    ProgramErrorHandler->clearErrors();
    // The run codes load only when the bag codes did.
    return bagCodes.load() && runCodes.load();
}

// --- Lookups ---

void TResultCodeManager::getBagResultBarcodes(QStringList& list) const
{
    bagCodes.getBarcodes(list);
}

bool TResultCodeManager::bagResultBarcodeExists(const QString& barcode) const
{
    return bagCodes.barcodeExists(barcode);
}

qint64 TResultCodeManager::getBagResultIdByBarcode(const QString& barcode) const
{
    return bagCodes.getIdByBarcode(barcode);
}

QString TResultCodeManager::getBagResultBarcode(qint64 id) const
{
    return bagCodes.getBarcodeById(id);
}

bool TResultCodeManager::getBagResult(TBagResultInformation& code) const
{
    return bagCodes.getCode(code);
}

bool TResultCodeManager::getBagResultHistory(const TBagResultInformation& code,
                                             TBagResultsDataArray& list) const
{
    return bagCodes.getHistory(code, list);
}

void TResultCodeManager::getRunResultBarcodes(QStringList& list) const
{
    runCodes.getBarcodes(list);
}

bool TResultCodeManager::runResultBarcodeExists(const QString& barcode) const
{
    return runCodes.barcodeExists(barcode);
}

qint64 TResultCodeManager::getRunResultIdByBarcode(const QString& barcode) const
{
    return runCodes.getIdByBarcode(barcode);
}

bool TResultCodeManager::getRunResult(TRunResultInformation& code) const
{
    return runCodes.getCode(code);
}

bool TResultCodeManager::getRunResultHistory(const TRunResultInformation& code,
                                             TRunResultsDataArray& list) const
{
    return runCodes.getHistory(code, list);
}

// --- Editing phase ---

void TResultCodeManager::startEditing()
{
    bagCodes.startEditing();
    runCodes.startEditing();
}

bool TResultCodeManager::isEditing() const
{
    // True only while both catalogues are editing.
    return bagCodes.isEditing() && runCodes.isEditing();
}

void TResultCodeManager::cancelEditing()
{
    bagCodes.cancelEditing();
    runCodes.cancelEditing();
}

void TResultCodeManager::getBagResultEditListLines(QStringList& lines) const
{
    bagCodes.getEditListLines(lines);
}

void TResultCodeManager::getRunResultEditListLines(QStringList& lines) const
{
    runCodes.getEditListLines(lines);
}

bool TResultCodeManager::readEditBagResult(TBagResultInformation& code) const
{
    return bagCodes.readEdit(code);
}

bool TResultCodeManager::readEditRunResult(TRunResultInformation& code) const
{
    return runCodes.readEdit(code);
}

bool TResultCodeManager::checkBagResultUnique(const TBagResultInformation& code) const
{
    return bagCodes.checkUnique(code);
}

bool TResultCodeManager::checkRunResultUnique(const TRunResultInformation& code) const
{
    return runCodes.checkUnique(code);
}

bool TResultCodeManager::addEditBagResult(TBagResultInformation& code)
{
    return bagCodes.addEdit(code);
}

bool TResultCodeManager::addEditRunResult(TRunResultInformation& code)
{
    return runCodes.addEdit(code);
}

bool TResultCodeManager::updateEditBagResult(const TBagResultInformation& code)
{
    return bagCodes.updateEdit(code);
}

bool TResultCodeManager::updateEditRunResult(const TRunResultInformation& code)
{
    return runCodes.updateEdit(code);
}

bool TResultCodeManager::deleteEditBagResult(const TBagResultInformation& code)
{
    return bagCodes.deleteEdit(code);
}

bool TResultCodeManager::deleteEditRunResult(const TRunResultInformation& code)
{
    return runCodes.deleteEdit(code);
}

bool TResultCodeManager::commitEditing()
{
    ProgramErrorHandler->clearErrors();
    // The requests leave the collector as they find it.
    TResultCodeCatalogue<TRunResultInformation>::TCommitResult runs;
    // The share is built first because the bag commit takes it; runs receives the run catalogue's
    // result.
    const TJoinedCommit runShare = runCodes.joinedCommit(
        [this] {
            // With no instrument manager set, the codes are still committed, but no request goes
            // out.
            if (instruments)
                instruments->requestRunResultUpdate(0);
        },
        runs);
    const auto bags = bagCodes.commit(
        [this] {
            if (instruments)
                instruments->requestBagResultUpdate(0);
        },
        runShare);
    // The run codes' share is committed or taken back with the bag codes'.
    return bags.committed;
}

// --- Network bodies ---

void TResultCodeManager::buildBagResultCodesJson(QByteArray& text) const
{
    bagCodes.buildJson(text);
}

void TResultCodeManager::buildRunResultCodesJson(QByteArray& text) const
{
    runCodes.buildJson(text);
}

// --- Old result-code files ---

bool TResultCodeManager::importResultCodeFile(const QString& fileName, qint32 kinds)
{
    ProgramErrorHandler->clearErrors();
    // File codes are added as edits, so an editing phase must be open; they reach the database
    // only with a later commit.
    if (!isEditing()) {
        ProgramErrorHandler->addError(className, rcmImportWithoutEditing);
        return false;
    }
    const std::optional<TFileCodes> codes = readResultCodeFile(fileName, kinds);
    if (!codes)
        return false;
    // Run codes are added before bag codes; a refused file adds neither.
    addFileCodes(codes->run, runCodes);
    addFileCodes(codes->bag, bagCodes);
    // Any code collected while adding makes this false, but codes already added are not taken back
    // here.
    return ProgramErrorHandler->succeeded();
}
