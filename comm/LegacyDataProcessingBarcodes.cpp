#include "comm/LegacyDataProcessing.h"

#include "comm/FieldbusDataContextClass.h"
#include "comm/FieldbusDisplayTexts.h"
#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ProgramConfigurationClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserInformationClass.h"
#include "data/UserManagerClass.h"
#include "platform/RegExpr.h"
#include "platform/Windows1252.h"

#include <QByteArrayView>
#include <algorithm>

namespace {

struct TSpecialBarcodeEntry
{
    QByteArrayView text;
    int code;
    // Shown with "nicht erlaubt!" where the barcode may not pass.
    int displayText;
};

constexpr TSpecialBarcodeEntry specialBarcodes[] = {
    {"ENDE", sbEnd, FieldbusDisplay::barcodeEnd},
    {"ABBR", sbAbort, FieldbusDisplay::barcodeAbort},
    {"WDHL", sbRepeatRun, FieldbusDisplay::barcodeRepeat},
    {"PTMP", sbPretemperature, FieldbusDisplay::barcodePretemperature},
    {"TEST", sbTestRun, FieldbusDisplay::barcodeTest},
    {"NONE", sbNoProduct, FieldbusDisplay::barcodeNone},
    {"$UNL$", sbUnload, FieldbusDisplay::barcodeUnload},
    {"QCRUN", sbQcRun, FieldbusDisplay::barcodeQcRun},
    {"ACKN", sbAcknowledge, FieldbusDisplay::barcodeAcknowledge},
};

// DEVICE_ACCESS_STATE of a user whom a centrifuge has locked out.
constexpr qint32 lockedOutOnDevices = 2;

constexpr int isbtLength = 16;
constexpr int isbtFlagBase = 60;

const TSpecialBarcodeEntry* findSpecialBarcode(const QByteArray& barcode)
{
    const TSpecialBarcodeEntry* found = nullptr;
    for (const TSpecialBarcodeEntry& entry : specialBarcodes) {
        if (entry.text == barcode)
            found = &entry;
    }
    return found;
}

int specialBarcodeCode(const QByteArray& barcode)
{
    const TSpecialBarcodeEntry* special = findSpecialBarcode(barcode);
    return special ? special->code : sbNoSpecialBarcode;
}

void show(TFieldbusRunLinks& links, tZentrifugendaten& device, int firstText, int secondText,
          int numberForFirst = 0)
{
    links.layer.showOrKeepDisplayText(device, firstText, secondText, 0, numberForFirst);
}

int nextBagNumber(const tZentrifugendaten& device)
{
    return device.prozessdaten.bagCount + 1;
}

// Control characters would reach the stored runs and the files written from them, and the
// list separator would split a field of the run table export.
bool isBarcodeUsable(const TFieldbusRunLinks& links, const QString& text)
{
    const QChar separator = links.folders.getListSeparator();
    return std::none_of(text.begin(), text.end(), [separator](QChar character) {
        return character == separator || character.category() == QChar::Other_Control;
    });
}

bool isAsciiDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool isAsciiDigits(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

int mod37CharacterValue(char character)
{
    if (isAsciiDigit(character))
        return character - '0';
    if (character >= 'A' && character <= 'Z')
        return character - 'A' + 10;
    return 36;
}

// ISO/IEC 7064 MOD 37-2, a pure system: the check value brings the weighted sum of the
// text and the check value to 1 modulo 37.
int mod37CheckValue(QByteArrayView text)
{
    int sum = 0;
    for (const char character : text)
        sum = (sum + mod37CharacterValue(character)) * 2 % 37;
    return (38 - sum) % 37;
}

// --- Users ---

// A barcode logs a user on at the centrifuge: only an active centrifuge user whom no
// centrifuge has locked out and whose row matches its fingerprint may be logged on.  0 for
// anybody else.
qint64 findCentrifugeUser(const TFieldbusRunLinks& links, const QByteArray& barcode)
{
    const QString text = fromWindows1252(barcode);
    if (!isBarcodeUsable(links, text) || !links.users.userBarcodeExists(text))
        return 0;
    TUserInformation user;
    user.ID = links.users.getUserIdByBarcode(text);
    const bool mayOperate = links.users.getUser(user) && user.isActive() && !user.isMarkedInvalid() &&
                            user.operatesCentrifuge() && user.DEVICE_ACCESS_STATE != lockedOutOnDevices;
    return mayOperate ? user.ID : 0;
}

void processUserBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device, bool& userKnown, qint64& userId)
{
    if (checkSpecialBarcode(links, device, 0) != sbNoSpecialBarcode)
        return;
    const qint64 user = findCentrifugeUser(links, device.barcodeText);
    if (user == 0) {
        show(links, device, FieldbusDisplay::userCode, FieldbusDisplay::unknown);
        return;
    }
    userKnown = true;
    userId = user;
}

// --- Product ---

// A scanned product barcode, the repeat run's or "NONE": the product becomes the run's when
// it can be read and may run on this centrifuge.
bool takeProduct(TFieldbusRunLinks& links, tZentrifugendaten& device, QByteArray barcode)
{
    const QString text = fromWindows1252(barcode);
    if (!isBarcodeUsable(links, text) || !links.products.productBarcodeExists(text)) {
        show(links, device, FieldbusDisplay::productCode, FieldbusDisplay::unknown);
        return false;
    }
    tProzessdaten& run = device.prozessdaten;
    run.productId = links.products.getProductIdByBarcode(text);
    if (!loadRunProduct(links, device) || !checkProductSetup(links, device))
        return false;
    run.productKnown = true;
    device.wdhldaten.productBarcode = barcode;
    device.wdhldaten.valid = false;
    return true;
}

void takeRepeatRun(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const tWdhldaten& repeat = device.wdhldaten;
    if (!links.configuration.flowControlConfig.restartEnabled) {
        show(links, device, FieldbusDisplay::repeatRun, FieldbusDisplay::notAllowed);
        return;
    }
    if (!repeat.valid) {
        show(links, device, FieldbusDisplay::repeatRun, FieldbusDisplay::notPossible);
        return;
    }
    if (!takeProduct(links, device, repeat.productBarcode))
        return;
    tProzessdaten& run = device.prozessdaten;
    run.bags = emptyBeutelfeld();
    std::copy_n(repeat.bags.begin(), repeat.bagCount, run.bags.begin());
    run.bagCount = repeat.bagCount;
    run.bagsComplete = true;
}

void processProductBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const quint32 allowed =
        specialBarcodeFlag(sbRepeatRun) | specialBarcodeFlag(sbNoProduct) | specialBarcodeFlag(sbQcRun);
    switch (checkSpecialBarcode(links, device, allowed)) {
    case sbNoSpecialBarcode:
        takeProduct(links, device, device.barcodeText);
        break;
    case sbRepeatRun:
        takeRepeatRun(links, device);
        break;
    case sbNoProduct:
        if (links.products.productBarcodeExists(TProductManager::noneBarcode.toString()))
            takeProduct(links, device, device.barcodeText);
        break;
    case sbQcRun:
        device.prozessdaten.qcRunRequested = true;
        break;
    default: // refused with its display text
        break;
    }
}

// --- Bags ---

int bagCapacity(const tProzessdaten& run)
{
    return qMin(run.bagLimit, maxBagCount);
}

// The index among the entered bags; -1 when the barcode is none of them.
int findBag(const tProzessdaten& run, const QByteArray& barcode)
{
    const auto end = run.bags.begin() + run.bagCount;
    const auto found = std::find(run.bags.begin(), end, barcode);
    return found == end ? -1 : int(found - run.bags.begin());
}

int checkBagSchedule(const TFieldbusRunLinks& links, tZentrifugendaten& device, const QString& text)
{
    tProzessdaten& run = device.prozessdaten;
    if (!links.bagSchedules.isBagScheduled(text)) {
        run.bagNotScheduled = true;
        return FieldbusDisplay::unknown;
    }
    if (!links.bagSchedules.isBagScheduledForProduct(text, run.productId)) {
        run.bagNotForProduct = true;
        return FieldbusDisplay::notAllowed;
    }
    return 0;
}

// The configured checks in their order: the second display text of the first that fails,
// 0 when all pass.
int failedBagCheck(const TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const QByteArray& bag = device.barcodeText;
    const QString text = fromWindows1252(bag);
    const TBarcodeConfig& rules = links.configuration.barcodeConfig;
    if (!isBarcodeUsable(links, text))
        return FieldbusDisplay::invalid;
    if (rules.checkBagCodeSize && !links.folders.isBagCodeSizeAllowed(int(bag.size())))
        return FieldbusDisplay::wrongLength;
    if (rules.checkBagCodeRegEx && links.bagPatternReady && !links.bagPattern.exec(text))
        return FieldbusDisplay::invalid;
    if (rules.checkBagCodeISBT128 && !checkBagCodeISBT128(bag))
        return FieldbusDisplay::checkCharacter;
    if (rules.checkBagSchedule) {
        if (const int failed = checkBagSchedule(links, device, text))
            return failed;
    }
    if (findBag(device.prozessdaten, bag) >= 0)
        return FieldbusDisplay::present;
    return 0;
}

// The repeat list mirrors the run's list position by position, so its count follows the
// run's: counting on from an earlier run's count would run past the 16 slots.
void addBag(const TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tProzessdaten& run = device.prozessdaten;
    tWdhldaten& repeat = device.wdhldaten;
    run.bags[run.bagCount] = device.barcodeText;
    repeat.bags[run.bagCount] = device.barcodeText;
    ++run.bagCount;
    repeat.bagCount = quint8(run.bagCount);
    if (!repeat.valid) {
        repeat.valid = true;
        repeat.validUntil =
            links.context.getCycleStartTime() + links.configuration.flowControlConfig.restartTimeout;
    }
    if (run.bagCount >= bagCapacity(run))
        run.bagsComplete = true;
}

// A full list takes no further bag, whatever reaches it between the polls.
bool takeBag(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    if (device.prozessdaten.bagCount >= bagCapacity(device.prozessdaten))
        return false;
    if (const int failed = failedBagCheck(links, device)) {
        show(links, device, FieldbusDisplay::bagNumber, failed, nextBagNumber(device));
        return false;
    }
    addBag(links, device);
    return true;
}

// "ENDE" ends the bag entry, in the bag step or after the lid closed in monitoring mode;
// a run is stored only with its bags complete.
void takeEndCode(tProzessdaten& run)
{
    run.endCode = true;
    if (run.bagCount > 0)
        run.bagsComplete = true;
}

// Pre-temperature and test runs carry no bags.
void requestRunWithoutBags(TFieldbusRunLinks& links, tZentrifugendaten& device, int displayText,
                           bool& requested)
{
    if (device.prozessdaten.bagCount > 0)
        show(links, device, displayText, FieldbusDisplay::notPossible);
    else
        requested = true;
}

void processBagBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tProzessdaten& run = device.prozessdaten;
    const quint32 allowed =
        specialBarcodeFlag(sbEnd) | specialBarcodeFlag(sbPretemperature) | specialBarcodeFlag(sbTestRun);
    switch (checkSpecialBarcode(links, device, allowed)) {
    case sbNoSpecialBarcode:
        break;
    case sbEnd:
        takeEndCode(run);
        return;
    case sbPretemperature:
        requestRunWithoutBags(links, device, FieldbusDisplay::preTemperatureRun, run.preTemperatureRun);
        return;
    case sbTestRun:
        requestRunWithoutBags(links, device, FieldbusDisplay::testRun, run.testRun);
        return;
    default: // refused with its display text
        return;
    }
    if (!takeBag(links, device))
        return;
    links.windows.refreshBagList(device);
    if (!run.bagsComplete)
        show(links, device, FieldbusDisplay::bagNumber, 0, nextBagNumber(device));
}

void processScheduleAcknowledge(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tProzessdaten& run = device.prozessdaten;
    if (specialBarcodeCode(device.barcodeText) == sbAcknowledge)
        run.acknowledge = true;
    else
        show(links, device, FieldbusDisplay::bagNumber,
             run.bagNotScheduled ? FieldbusDisplay::unknown : FieldbusDisplay::notAllowed,
             nextBagNumber(device));
}

// Closes the gap; the freed last slot reads "-" again.
void removeFromBagList(tBeutelfeld& bags, int count, int index)
{
    std::move(bags.begin() + index + 1, bags.begin() + count, bags.begin() + index);
    bags[count - 1] = QByteArrayLiteral("-");
}

// --- Result codes ---

bool takeRunResult(const TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const QString text = fromWindows1252(device.barcodeText);
    if (!isBarcodeUsable(links, text) || !links.resultCodes.runResultBarcodeExists(text))
        return false;
    tProzessdaten& run = device.prozessdaten;
    run.runResultId = links.resultCodes.getRunResultIdByBarcode(text);
    run.runResultGiven = true;
    return true;
}

bool takeBagResult(const TFieldbusRunLinks& links, tZentrifugendaten& device, int bag)
{
    tProzessdaten& run = device.prozessdaten;
    const QString text = fromWindows1252(device.barcodeText);
    if (bag < 0 || bag >= run.bagCount || !isBarcodeUsable(links, text) ||
        !links.resultCodes.bagResultBarcodeExists(text))
        return false;
    run.bagResultIds[bag] = links.resultCodes.getBagResultIdByBarcode(text);
    return true;
}

// A bag's own barcode chooses it for a bag result code.
void processRunResultBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    tProzessdaten& run = device.prozessdaten;
    const int bag = findBag(run, device.barcodeText);
    if (bag >= 0) {
        run.bagChosen = true;
        run.chosenBag = bag;
    } else if (!takeRunResult(links, device)) {
        show(links, device, FieldbusDisplay::runStatus, FieldbusDisplay::unknown);
    }
}

void processBagResultBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    if (takeBagResult(links, device, device.prozessdaten.chosenBag))
        device.prozessdaten.bagResultGiven = true;
    else
        show(links, device, FieldbusDisplay::bagStatus, FieldbusDisplay::unknown);
}

// "$UNL$" and "ABBR" count in every step and end the processing.
bool checkAbortBarcodes(tZentrifugendaten& device)
{
    switch (specialBarcodeCode(device.barcodeText)) {
    case sbUnload:
        device.prozessdaten.unload = true;
        return true;
    case sbAbort:
        device.prozessdaten.abort = true;
        return true;
    default:
        return false;
    }
}

} // namespace

void processDeviceBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    if (checkAbortBarcodes(device))
        return;
    tProzessdaten& run = device.prozessdaten;
    switch (device.cycleStep) {
    case CycleStep::loadingUser:
        processUserBarcode(links, device, run.loadingUserKnown, run.loadingUserId);
        break;
    case CycleStep::product:
        processProductBarcode(links, device);
        break;
    case CycleStep::bags:
        processBagBarcode(links, device);
        break;
    case CycleStep::ready:
        show(links, device, FieldbusDisplay::runReady, 0);
        break;
    case CycleStep::qcRunWithBags:
        show(links, device, FieldbusDisplay::readAbort, 0);
        break;
    case CycleStep::endCode:
        if (specialBarcodeCode(device.barcodeText) == sbEnd)
            takeEndCode(run);
        else
            show(links, device, FieldbusDisplay::readEnd, 0);
        break;
    case CycleStep::unloadingUser:
        processUserBarcode(links, device, run.unloadingUserKnown, run.unloadingUserId);
        break;
    case CycleStep::runResult:
        processRunResultBarcode(links, device);
        break;
    case CycleStep::bagResult:
        processBagResultBarcode(links, device);
        break;
    case CycleStep::scheduleFailure:
        processScheduleAcknowledge(links, device);
        break;
    default:
        break;
    }
}

bool applyManualBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device, int bagIndex,
                        const QByteArray& text)
{
    device.barcodeText = text;
    device.barcodeSource = BarcodeSource::Pc;
    device.pcDisplayText.clear();
    const qint32 step = device.cycleStep;
    if ((step != CycleStep::bags && step != CycleStep::runResult) ||
        checkSpecialBarcode(links, device, 0) != sbNoSpecialBarcode)
        return false;
    if (step == CycleStep::runResult)
        return bagIndex < 0 ? takeRunResult(links, device) : takeBagResult(links, device, bagIndex);
    if (!takeBag(links, device))
        return false;
    device.bagListChanged = true;
    return true;
}

void removeBagAt(tZentrifugendaten& device, int index)
{
    tProzessdaten& run = device.prozessdaten;
    tWdhldaten& repeat = device.wdhldaten;
    if (index < 0 || index >= run.bagCount)
        return;
    removeFromBagList(run.bags, run.bagCount--, index);
    if (index < repeat.bagCount)
        removeFromBagList(repeat.bags, repeat.bagCount--, index);
    if (repeat.bagCount == 0)
        repeat.valid = false;
    device.bagListChanged = true;
}

void clearBagResultCode(tZentrifugendaten& device, int index)
{
    if (index >= 0 && index < device.prozessdaten.bagCount)
        device.prozessdaten.bagResultIds[index] = 0;
}

int checkSpecialBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device, quint32 allowed)
{
    const TSpecialBarcodeEntry* special = findSpecialBarcode(device.barcodeText);
    if (!special)
        return sbNoSpecialBarcode;
    if ((allowed & specialBarcodeFlag(special->code)) == 0)
        show(links, device, special->displayText, FieldbusDisplay::notAllowed);
    return special->code;
}

// The product's rotor and bucket type must be the centrifuge's.  The record knows the
// centrifuge by its instrument, which names a device and emulation type but no rotor or
// bucket; so the types are compared where the record names them, and the device and
// emulation type always.  The rotor and bucket actually in the centrifuge are checked when
// the run starts.  A product without a device type ("NONE") stands for every centrifuge.
// A product that fits takes back the complaint about one scanned before it.
bool checkProductSetup(TFieldbusRunLinks& links, tZentrifugendaten& device)
{
    const TSetupInformation& product = device.product->getSetup();
    const TSetupInformation& own = device.setup;
    const auto typeFits = [](qint64 productType, qint64 ownType) {
        return ownType == 0 || productType == ownType;
    };
    const bool fits = product.DEVICETYPE_ID == 0 || (product.DEVICETYPE_ID == own.DEVICETYPE_ID &&
                                                     product.EMULATIONTYPE_ID == own.EMULATIONTYPE_ID &&
                                                     typeFits(product.ROTORTYPE_ID, own.ROTORTYPE_ID) &&
                                                     typeFits(product.BUCKETTYPE_ID, own.BUCKETTYPE_ID));
    recordRunErrorKind(links.context, device, RunErrorKind::productNotAllowed, 0, !fits, 0);
    if (!fits)
        show(links, device, FieldbusDisplay::centrifuge, FieldbusDisplay::notAllowed);
    return fits;
}

bool checkBagCodeISBT128(const QByteArray& barcode)
{
    if (barcode.size() != isbtLength || barcode.front() != '=')
        return false;
    const char first = barcode.at(1);
    const bool firstFits = isAsciiDigit(first) || (first >= 'A' && first <= 'Z' && first != 'O');
    const QByteArrayView serial = QByteArrayView(barcode).sliced(2, 12);
    const QByteArrayView flags = QByteArrayView(barcode).sliced(14, 2);
    if (!firstFits || !isAsciiDigits(serial) || !isAsciiDigits(flags))
        return false;
    // The flag digits carry the check value (0 to 36) as 60 to 96.
    const int flagValue = (flags[0] - '0') * 10 + (flags[1] - '0');
    return flagValue == isbtFlagBase + mod37CheckValue(QByteArrayView(barcode).sliced(1, 13));
}
