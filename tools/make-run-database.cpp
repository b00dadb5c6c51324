// Makes a database of stored runs shaped like a laboratory's, for the run management
// benchmark and for trying the window on years of runs:
//
//     make-run-database TEMPLATE SETTINGS OUTPUT [RUNS [LAST-DAY]]
//
// TEMPLATE is the program folder's DefaultData/Quorlane.data, SETTINGS its Quorlane.install,
// whose fingerprint constant signs every row.  The template gains ten more bus centrifuges
// and RUNS runs (100,000 unless given), spread evenly over the two years that end on
// LAST-DAY (yyyy-mm-dd, today unless given), each with 16 bags, most with a result code,
// some with device errors, reviews and findings.  Every run is stored through the database
// handler as the run manager stores it.  The same arguments make the same runs.
//
// Each run is stored in a transaction of its own, so the file is built in the temporary
// folder (TMPDIR; /dev/shm spares the disk's syncs) and copied to OUTPUT when it is complete.
#include "comm/ActualValueFileClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int defaultRunCount = 100000;
constexpr int periodDays = 730;
constexpr int bagsPerRun = 16;
constexpr int addedInstruments = 10;

// Device errors that a centrifuge reports in practice; reviews are the run checks' own.
constexpr qint32 deviceErrors[] = {0, 3, 4, 5, 7, 9, 12, 17, 18, 20};
constexpr std::uint8_t reviewIndexCount = 19;

// The rows that runs refer to.
struct TMasterRows
{
    TInstrumentsDataArray instruments;
    TUsersDataArray users;
    TProductsDataArray products;
    TRunResultsDataArray runResults;
    TBagResultsDataArray bagResults;
};

class TRunMaker
{
public:
    TRunMaker(const TMasterRows& master, TDateTime first, double perDay)
        : rows(master), firstDay(first), runsPerDay(perDay)
    {}

    void makeRun(int index, TRunInformation& run)
    {
        const TInstrumentInformation& instrument = *pick(rows.instruments);
        const TProductInformation& product = *pick(rows.products);
        run.INSTRUMENT_ID = instrument.ID;
        run.PRODUCT_ID = product.ID;
        // A few runs are loaded without a user at the centrifuge.
        run.LOAD_USER_ID = chance(0.05) ? 0 : pick(rows.users)->ID;
        run.UNLOAD_USER_ID = pick(rows.users)->ID;
        // The runs of a day start between 6:00 and 20:00.
        const double day = std::floor(index / runsPerDay);
        run.PROCESS_START = roundTo6Decimals(firstDay + day + (6 + 14 * uniform()) / 24.0);
        const double runSeconds = product.getSettings(0) ? product.getSettings(0)->RUNTIME : 600;
        run.RUN_START = roundTo6Decimals(run.PROCESS_START + (60 + 120 * uniform()) / 86400.0);
        run.RUN_END = roundTo6Decimals(run.RUN_START + (runSeconds + 90) / 86400.0);
        run.PROCESS_END = roundTo6Decimals(run.RUN_END + 120 / 86400.0);
        run.FINAL_STATE = 1;
        run.RUN_RESULT_ID = chance(0.8) ? resultOf(rows.runResults) : 0;
        run.LOGFILE = TActualValueFile::buildFileName(u'F', instrument.FIELDBUS_ADDRESS, index % 100,
                                                      run.PROCESS_START);
        run.setLogFilePending(chance(0.03));
        run.setExportPending(chance(0.05));
        addBags(index, run);
        addErrorsAndReviews(run);
        for (int f = chance(0.05) ? 1 + int(uniform() * 2) : 0; f > 0; --f) {
            TRunFindingInformation finding;
            finding.RUN_RESULT_ID = pick(rows.runResults)->ID;
            finding.TIME_CREATED = roundTo6Decimals(run.PROCESS_END + 1);
            finding.CREATED_BY = pick(rows.users)->ID;
            finding.COMMENT = QStringLiteral("Nachbefund");
            run.addRunFinding(finding);
        }
    }

private:
    void addBags(int index, TRunInformation& run)
    {
        for (int b = 0; b < bagsPerRun; ++b) {
            TBagInformation bag;
            // Donation numbers: facility, year, serial number, flag characters.
            bag.BARCODE = QStringLiteral("=A9997%1%2%300")
                              .arg(decodeDateTime(run.PROCESS_START).year % 100, 2, 10, QLatin1Char('0'))
                              .arg(index, 6, 10, QLatin1Char('0'))
                              .arg(b, 2, 10, QLatin1Char('0'));
            bag.BAG_RESULT_ID = chance(0.85) ? resultOf(rows.bagResults) : 0;
            if (chance(0.02)) {
                TBagFindingInformation finding;
                finding.BAG_RESULT_ID = pick(rows.bagResults)->ID;
                finding.TIME_CREATED = roundTo6Decimals(run.PROCESS_END + 0.5);
                finding.CREATED_BY = pick(rows.users)->ID;
                finding.COMMENT = QStringLiteral("Sichtprüfung");
                bag.addFinding(finding);
            }
            run.addBag(bag);
        }
    }

    void addErrorsAndReviews(TRunInformation& run)
    {
        for (int e = chance(0.3) ? 1 + int(uniform() * 3) : 0; e > 0; --e) {
            TRunErrorInformation error;
            error.ERROR_TIME = roundTo6Decimals(run.RUN_START + uniform() * (run.RUN_END - run.RUN_START));
            error.ERROR_CODE = deviceErrors[std::size_t(uniform() * std::size(deviceErrors))];
            run.addRunError(error);
        }
        for (int r = chance(0.4) ? 1 + int(uniform() * 3) : 0; r > 0; --r) {
            TRunReviewInformation review;
            review.REVIEW_TIME = run.RUN_END;
            review.REVIEW_CODE =
                RunReviewMessageHandler->getReviewCode(std::uint8_t(uniform() * reviewIndexCount));
            review.REVIEW_VALUE = int(uniform() * 20);
            run.addRunReview(review);
        }
    }

    // Most runs and bags pass: the first result code is the good one.
    template <class TCodes>
    qint64 resultOf(const TCodes& codes)
    {
        return chance(0.9) ? codes.front()->ID : pick(codes)->ID;
    }

    template <class TRecords>
    const typename TRecords::value_type& pick(const TRecords& records)
    {
        return records[std::size_t(uniform() * double(records.size()))];
    }

    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
    bool chance(double probability) { return uniform() < probability; }

    const TMasterRows& rows;
    const TDateTime firstDay;
    const double runsPerDay;
    std::mt19937 random{22};
};

bool addInstruments(TDatabaseHandler& db)
{
    const TSetupManager setups(db);
    for (int i = 0; i < addedInstruments; ++i) {
        TInstrumentInformation instrument;
        instrument.DEVICETYPE_ID = setups.getDeviceTypeId(QStringLiteral("Velocor K4"));
        const int address = 3 + i;
        instrument.DESCRIPTION = QStringLiteral("Velocor K4 Bus %1").arg(address);
        instrument.SERIAL_NUMBER = QStringLiteral("%1").arg(address, 8, 10, QLatin1Char('0'));
        instrument.setUseFieldbus(true);
        instrument.FIELDBUS_ADDRESS = address;
        instrument.OPERATION_MODE = 1;
        if (instrument.DEVICETYPE_ID == 0 || !db.addInstrument(instrument))
            return false;
    }
    return true;
}

bool readMasterRows(TDatabaseHandler& db, TMasterRows& rows)
{
    TUsersDataArray users;
    TProductsDataArray products;
    if (!db.getActiveInstruments(rows.instruments) || !db.getActiveUsers(users) ||
        !db.getActiveProducts(products) || !db.getActiveRunResults(rows.runResults) ||
        !db.getActiveBagResults(rows.bagResults))
        return false;
    for (auto& user : users) {
        if (user->operatesCentrifuge())
            rows.users.push_back(std::move(user));
    }
    for (auto& product : products) {
        if (product->BARCODE != QStringLiteral("NONE"))
            rows.products.push_back(std::move(product));
    }
    return !rows.instruments.empty() && !rows.users.empty() && !rows.products.empty() &&
           !rows.runResults.empty() && !rows.bagResults.empty();
}

bool addRuns(TDatabaseHandler& db, int count, TDateTime lastDay)
{
    TMasterRows rows;
    if (!readMasterRows(db, rows))
        return false;
    TRunMaker maker(rows, lastDay - (periodDays - 1), double(count) / periodDays);
    for (int i = 0; i < count; ++i) {
        TRunInformation run;
        maker.makeRun(i, run);
        if (!db.addRun(run))
            return false;
        if ((i + 1) % 10000 == 0)
            std::printf("make-run-database: %d runs\n", i + 1);
    }
    return true;
}

void reportCollectedErrors()
{
    TProgramErrorObject error;
    for (int i = 0; ProgramErrorHandler->getError(i, error); ++i)
        std::fprintf(stderr, "make-run-database: error %d %s\n", error.code, qPrintable(error.detail));
}

bool build(const QString& file, const TInstallationSettings& settings, int count, TDateTime lastDay)
{
    TDatabaseHandler db;
    db.setFingerprintConstant(settings.fingerprintConstant());
    const bool built = db.openDatabase(file) && addInstruments(db) && addRuns(db, count, lastDay);
    if (!built)
        reportCollectedErrors();
    db.closeDatabase();
    return built;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: make-run-database TEMPLATE SETTINGS OUTPUT [RUNS [LAST-DAY]]\n");
        return 2;
    }
    const int count = argc > 4 ? QByteArray(argv[4]).toInt() : defaultRunCount;
    const QDate last =
        argc > 5 ? QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate) : QDate::currentDate();
    if (count <= 0 || !last.isValid()) {
        std::fprintf(stderr,
                     "make-run-database: RUNS must be a positive number, LAST-DAY a date yyyy-mm-dd\n");
        return 2;
    }
    TInstallationSettings settings;
    if (!settings.load(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "make-run-database: cannot read the installation settings %s\n", argv[2]);
        return 1;
    }
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/make-run-database-XXXXXX"));
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("Quorlane.data"));
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (!scratch.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[1]), file) ||
        !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner)) {
        std::fprintf(stderr, "make-run-database: cannot copy %s\n", argv[1]);
        return 1;
    }
    if (!build(file, settings, count, encodeDate(last.year(), last.month(), last.day()))) {
        std::fprintf(stderr, "make-run-database: cannot store the runs\n");
        return 1;
    }
    // Copied under another name first, so that OUTPUT never holds half a database.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    QFile::remove(output);
    if (!QFile::copy(file, partial) || !QFile::rename(partial, output)) {
        QFile::remove(partial);
        std::fprintf(stderr, "make-run-database: cannot create %s\n", argv[3]);
        return 1;
    }
    return 0;
}
