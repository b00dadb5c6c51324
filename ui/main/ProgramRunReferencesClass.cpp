/*
 * Answers the run manager's and the run exports' lookups by handing each one to the program-wide
 * manager that holds the data: barcodes to IDs, IDs to filled records, run keys to runs and IDs to
 * type names. Record lookups go through fillById, which writes the ID into the caller's record and
 * then lets the manager's getter fill the rest by it. Each call dereferences its global when
 * asked, so that manager must exist at that moment.
 */
#include "ui/main/ProgramRunReferencesClass.h"

#include "comm/RunManagerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"

namespace {

// The managers fill a record by the ID it holds.
template <class TManager, class TRecord>
bool fillById(const TManager& manager, bool (TManager::*get)(TRecord&) const, qint64 id, TRecord& record)
{
    // The manager's getter finds the record by this field, so the ID is set before the call.
    record.ID = id;
    // Calls the given getter on the given manager, for example &TUserManager::getUser on
    // *UserManager, and returns its bool unchanged.
    return (manager.*get)(record);
}

} // namespace

qint64 TProgramRunReferences::getUserIdByBarcode(const QString& barcode)
{
    return UserManager->getUserIdByBarcode(barcode);
}

qint64 TProgramRunReferences::getProductIdByBarcode(const QString& barcode)
{
    return ProductManager->getProductIdByBarcode(barcode);
}

qint64 TProgramRunReferences::getRunResultIdByBarcode(const QString& barcode)
{
    return ResultCodeManager->getRunResultIdByBarcode(barcode);
}

qint64 TProgramRunReferences::getBagResultIdByBarcode(const QString& barcode)
{
    return ResultCodeManager->getBagResultIdByBarcode(barcode);
}

bool TProgramRunReferences::getInstrument(qint64 id, TInstrumentInformation& instrument)
{
    return fillById(*InstrumentManager, &TInstrumentManager::getInstrument, id, instrument);
}

bool TProgramRunReferences::getUser(qint64 id, TUserInformation& user)
{
    return fillById(*UserManager, &TUserManager::getUser, id, user);
}

// Takes the same path as getUser but through the user manager's other getter, getUserRow.
bool TProgramRunReferences::getUserRow(qint64 id, TUserInformation& user)
{
    return fillById(*UserManager, &TUserManager::getUserRow, id, user);
}

bool TProgramRunReferences::getProduct(qint64 id, TProductInformation& product)
{
    return fillById(*ProductManager, &TProductManager::getProduct, id, product);
}

bool TProgramRunReferences::getRunResult(qint64 id, TRunResultInformation& resultCode)
{
    return fillById(*ResultCodeManager, &TResultCodeManager::getRunResult, id, resultCode);
}

bool TProgramRunReferences::getBagResult(qint64 id, TBagResultInformation& resultCode)
{
    return fillById(*ResultCodeManager, &TResultCodeManager::getBagResult, id, resultCode);
}

// The pointer is the run manager's own answer, passed on as it is.
const TRunInformation* TProgramRunReferences::findRun(qint64 runKey)
{
    return RunManager->findRun(runKey);
}

// The four type names come from the setup manager, each looked up by its ID.
QString TProgramRunReferences::getDeviceTypeName(qint64 id)
{
    return SetupManager->getDeviceTypeName(id);
}

QString TProgramRunReferences::getEmulationTypeName(qint64 id)
{
    return SetupManager->getEmulationTypeName(id);
}

QString TProgramRunReferences::getRotorTypeName(qint64 id)
{
    return SetupManager->getRotorTypeName(id);
}

QString TProgramRunReferences::getBucketTypeName(qint64 id)
{
    return SetupManager->getBucketTypeName(id);
}
