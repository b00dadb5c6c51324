/*
 * Fixtures for the ASCII export handler. ExportTest builds a registry, then a configuration
 * handler over it, then the export handler over both. It does so inside a temporary folder, with a
 * German default locale and a fixed clock, and the records come from TFakeExportLookup, whose maps
 * the test fills. FullRunTest adds one complete run and everything that run refers to, and
 * RunTableExport adds a run table configuration on top. TFileSizeLimit lets a test make file
 * writes fail for a scope.
 */
#pragma once

#include "comm/AsciiExportHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "tests/support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>

// The managers as the exports see them: records by id, kept in maps the test fills.
class TFakeExportLookup : public TRunExportLookup
{
public:
    // Each map owns its records by id; the lookup hands out copies or pointers into them.
    std::map<qint64, std::unique_ptr<TRunInformation>> runs;
    std::map<qint64, std::unique_ptr<TInstrumentInformation>> instruments;
    std::map<qint64, std::unique_ptr<TUserInformation>> users;
    std::map<qint64, std::unique_ptr<TProductInformation>> products;
    std::map<qint64, std::unique_ptr<TRunResultInformation>> runResults;
    std::map<qint64, std::unique_ptr<TBagResultInformation>> bagResults;
    std::map<qint64, QString> deviceTypes, emulationTypes, rotorTypes, bucketTypes;

    // Replaces any run already stored under the key with a fresh one whose ID equals the key. The
    // returned reference stays valid until that key is filled again.
    TRunInformation& addRun(qint64 key)
    {
        auto& run = runs[key];
        run = std::make_unique<TRunInformation>();
        run->ID = key;
        return *run;
    }

    // Gives a pointer into the map, or null for an unknown key.
    const TRunInformation* findRun(qint64 runKey) override
    {
        const auto found = runs.find(runKey);
        return found == runs.end() ? nullptr : found->second.get();
    }
    bool getInstrument(qint64 id, TInstrumentInformation& record) override
    {
        return fill(instruments, id, record);
    }
    bool getUser(qint64 id, TUserInformation& record) override { return fill(users, id, record); }
    // Reads the same map as getUser, so both give the same record for an id.
    bool getUserRow(qint64 id, TUserInformation& record) override { return fill(users, id, record); }
    bool getProduct(qint64 id, TProductInformation& record) override { return fill(products, id, record); }
    bool getRunResult(qint64 id, TRunResultInformation& record) override
    {
        return fill(runResults, id, record);
    }
    bool getBagResult(qint64 id, TBagResultInformation& record) override
    {
        return fill(bagResults, id, record);
    }
    // operator[] adds an empty name for an unknown id, so an unknown type id yields an empty
    // string rather than a failure.
    QString getDeviceTypeName(qint64 id) override { return deviceTypes[id]; }
    QString getEmulationTypeName(qint64 id) override { return emulationTypes[id]; }
    QString getRotorTypeName(qint64 id) override { return rotorTypes[id]; }
    QString getBucketTypeName(qint64 id) override { return bucketTypes[id]; }

private:
    // Copies the stored record into the caller's with assign; on an unknown id the caller's record
    // is left as it was and false is returned.
    template <class TRecord>
    static bool fill(const std::map<qint64, std::unique_ptr<TRecord>>& records, qint64 id, TRecord& record)
    {
        const auto found = records.find(id);
        if (found == records.end())
            return false;
        record.assign(*found->second);
        return true;
    }
};

// While it lives, files cannot grow beyond the limit: writes fail as on a full disk.
class TFileSizeLimit
{
public:
    // SIGXFSZ is ignored first, so that growing a file past the limit makes the write fail with an
    // error instead of ending the test process. Only the soft limit changes; the hard limit is
    // kept from the saved value.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the limit and the signal handler saved by the constructor.
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    // Not copyable, so the saved limit and handler are restored only once.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

// A configuration handler over a temporary data folder, German separators (';' between
// fields, ',' inside them, '.' for thousands) and the export handler over a fake lookup.
class ExportTest : public ::testing::Test
{
protected:
    // The locale is set before the handlers are built, so they see German separators from the
    // start.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        registry = std::make_unique<TRegistryHandler>(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR "/")),
                                                      dir.filePath("config.reg"));
        // The configuration handler below takes the registry by reference, so the registry must
        // have loaded its settings first.
        ASSERT_TRUE(registry->loadRegistrySettings());
        // The data folder under "share" is created before the configuration handler is given
        // "share/" as its base.
        QDir().mkpath(localData());
        configuration =
            std::make_unique<TConfigurationHandler>(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR "/")),
                                                    *registry, dir.filePath("share") + u'/', clock);
        // The exporter keeps the lookup, configuration, registry and clock by reference. Those
        // members are declared before it, and the unique_ptrs are destroyed in reverse order, so
        // the exporter goes first.
        exporter = std::make_unique<TAsciiExportHandler>(lookup, *configuration, *registry, clock);
    }

    // savedLocale was built with the fixture, before SetUp changed the default, so this restores
    // the locale the test started with.
    void TearDown() override { QLocale::setDefault(savedLocale); }

    QString localData() const { return dir.filePath("share") + "/Quorlane Plus/"; }
    QString runLogFolder() const { return dir.filePath("runlogs"); }
    QString exportFolder() const { return dir.filePath("export") + u'/'; }

    // Changes the configuration in memory (and in the data folder's file).
    template <class TChange>
    void configure(TChange change)
    {
        // Works on a copy of the whole configuration and applies it back in one call, so a change
        // touches only the fields the lambda sets.
        TProgramConfiguration edited;
        edited.assign(configuration->getConfiguration());
        change(edited);
        configuration->applyConfiguration(edited);
    }

    void enableRunLog(int timeStampStyle = 0)
    {
        configure([&](TProgramConfiguration& c) {
            c.runLogFileConfig.createFile = true;
            c.runLogFileConfig.directory = runLogFolder();
            c.runLogFileConfig.timeStampStyle = std::int8_t(timeStampStyle);
        });
    }

    void writeActualValues(const TRunInformation& run, const QByteArray& text)
    {
        // Actual-value files go into RunData, in a folder named after the year and month of the
        // run's process start, under the run's LOGFILE name.
        const QString folder = localData() + "RunData/" + formatDateTime(u"yyyy-mm", run.PROCESS_START);
        QDir().mkpath(folder);
        QFile file(folder + u'/' + run.LOGFILE);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A missing file reads as a fixed marker, so a comparison with expected content fails
        // rather than passing on empty text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QByteArray golden(const char* name)
    {
        return readFile(QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/") + QLatin1String(name));
    }

    QStringList filesIn(const QString& folder) const
    {
        // Hidden files are listed too, sorted by name, so stray dot files show up in the list.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QLocale savedLocale;
    QTemporaryDir dir;
    // A fixed clock makes every time the exporter takes, and the month in the table's file name,
    // the same in each run.
    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    TFakeExportLookup lookup;
    std::unique_ptr<TRegistryHandler> registry;
    std::unique_ptr<TConfigurationHandler> configuration;
    std::unique_ptr<TAsciiExportHandler> exporter;
};

// A finished run of a network centrifuge with everything a protocol can show: two bags,
// a device error and a review, result codes and findings, and an actual-value file.
class FullRunTest : public ExportTest
{
protected:
    static constexpr qint64 runKey = 5;

    // The catalogue, instrument, users, product and result codes are added before the run, so each
    // id the run refers to resolves: instrument 3, users 11 and 12, product 21, run result 41, and
    // bag results 31 and 32.
    void SetUp() override
    {
        ExportTest::SetUp();
        addCatalogue();
        addInstrumentAndUsers();
        addProduct();
        addResultCodes();
        TRunInformation& run = lookup.addRun(runKey);
        run.INSTRUMENT_ID = 3;
        run.LOAD_USER_ID = 11;
        run.UNLOAD_USER_ID = 12;
        run.PRODUCT_ID = 21;
        run.PROCESS_START = start;
        // The run ends 16 min 10 s after the start and the process 18 min 30 s after it.
        run.RUN_END = start + encodeTime(0, 16, 10);
        run.PROCESS_END = start + encodeTime(0, 18, 30);
        run.RUN_RESULT_ID = 41;
        run.LOGFILE = QStringLiteral("N0003C01D20240131123400.log");
        // B001 has result code 31 and no findings. B002 has no result code but two findings, one
        // of them holding a ';', the field separator, and a CR LF line break inside its text.
        addBag(run, "B001", 31, {});
        addBag(run, "B002", 0, {{31, "erste Sichtung"}, {32, "Beutel undicht; Hämolyse\r\nsichtbar"}});
        addError(run, 7, start + encodeTime(0, 5, 30));
        addReview(run, 12, 30, start + encodeTime(0, 10, 0));
        TRunFindingInformation finding;
        finding.RUN_RESULT_ID = 41;
        finding.COMMENT = QStringLiteral("geprüft");
        run.addRunFinding(finding);
        writeActualValues(run, actualValues());
    }

    // runs[runKey] exists once SetUp has run; called earlier, operator[] would insert an empty
    // pointer.
    TRunInformation& run() { return *lookup.runs[runKey]; }

    static void addBag(TRunInformation& run, const char* barcode, qint64 resultId,
                       std::initializer_list<std::pair<qint64, const char*>> findings)
    {
        TBagInformation bag;
        bag.BARCODE = QString::fromUtf8(barcode);
        bag.BAG_RESULT_ID = resultId;
        for (const auto& [code, comment] : findings) {
            TBagFindingInformation finding;
            finding.BAG_RESULT_ID = code;
            finding.COMMENT = QString::fromUtf8(comment);
            bag.addFinding(finding);
        }
        run.addBag(bag);
    }

    static void addError(TRunInformation& run, qint32 code, TDateTime time)
    {
        TRunErrorInformation error;
        error.ERROR_CODE = code;
        error.ERROR_TIME = time;
        run.addRunError(error);
    }

    static void addReview(TRunInformation& run, qint32 code, qint32 value, TDateTime time)
    {
        TRunReviewInformation review;
        review.REVIEW_CODE = code;
        review.REVIEW_VALUE = value;
        review.REVIEW_TIME = time;
        run.addRunReview(review);
    }

    // Initialized with the fixture, so it is already set when SetUp uses it.
    const TDateTime start = encodeDateTime(2024, 1, 31, 12, 34, 0);

private:
    void addCatalogue()
    {
        lookup.deviceTypes[9] = QStringLiteral("Tarvex L");
        lookup.emulationTypes[2] = QStringLiteral("Emulation B");
        lookup.rotorTypes[4] = QStringLiteral("RX-D4");
    }

    void addInstrumentAndUsers()
    {
        auto instrument = std::make_unique<TInstrumentInformation>();
        instrument->DEVICETYPE_ID = 9;
        instrument->SERIAL_NUMBER = QStringLiteral("SN-4711");
        instrument->DESCRIPTION = QStringLiteral("Zentrifuge 1");
        instrument->FIELDBUS_ADDRESS = 5;
        instrument->IP_ADDRESS = QStringLiteral("192.168.10.21");
        lookup.instruments[3] = std::move(instrument);
        for (const auto& [id, barcode] : {std::pair{11, "U0815"}, std::pair{12, "U4711"}}) {
            auto user = std::make_unique<TUserInformation>();
            user->BARCODE = QString::fromUtf8(barcode);
            lookup.users[id] = std::move(user);
        }
    }

    void addProduct()
    {
        auto product = std::make_unique<TProductInformation>();
        product->BARCODE = QStringLiteral("PRG1");
        TSetupInformation& setup = product->getSetup();
        setup.DEVICETYPE_ID = 9;
        setup.EMULATIONTYPE_ID = 2;
        setup.ROTORTYPE_ID = 4;
        TSettingsInformation& step = *product->getSettings(0);
        step.setSlowStartActive(true);
        step.ACCELERATION = 3;
        step.DECELERATION = 9;
        step.SPEED_RPM = 3200;
        step.SPEED_RCF = 1100;
        step.RUNTIME = 600;
        // Packs two numbers in one value: 123 in the upper 16 bits and 5 in the lower, (123 << 16)
        // | 5 = 8060933.
        step.ACE_VALUE = (123u << 16) | 5u;
        step.DELAY = 15;
        step.TEMPERATURE = 22;
        step.setDeltaTempActive(true);
        step.DELTA_TEMP = 2;
        step.BRAKE_OFF = 500;
        TLimitsInformation& limits = product->getLimits();
        limits.P1_TIME = 300;
        limits.P1_TEMP_HI = 25;
        limits.P1_TEMP_LO = 18;
        limits.P2_ACC_SPEED_HI_ABS = 50;
        limits.P2_ACC_SPEED_HI_REL = 10;
        limits.P2_ACC_SPEED_LO_ABS = 40;
        limits.P2_ACC_SPEED_LO_REL = 5;
        limits.P2_HLD_SPEED_HI_ABS = 100;
        limits.P2_HLD_SPEED_HI_REL = 3;
        limits.P2_HLD_SPEED_LO_ABS = 90;
        limits.P2_HLD_SPEED_LO_REL = 2;
        limits.P2_DEC_SPEED_HI_ABS = 60;
        limits.P2_DEC_SPEED_HI_REL = 12;
        limits.P2_DEC_SPEED_LO_ABS = 55;
        limits.P2_DEC_SPEED_LO_REL = 11;
        limits.P2_TIME_HI_ABS = 30;
        limits.P2_TIME_LO_ABS = 20;
        limits.P2_ACE_HI_ABS = (123u << 16) | 5u;
        // (98 << 16) | 4 = 6422532, so the low limit sits below the step's value 8060933.
        limits.P2_ACE_LO_ABS = (98u << 16) | 4u;
        limits.P2_TEMP_HI = 24;
        limits.P2_TEMP_LO = 16;
        limits.P3_TIME = 900;
        limits.P3_TEMP_HI = 26;
        limits.P3_TEMP_LO = 4;
        lookup.products[21] = std::move(product);
    }

    void addResultCodes()
    {
        for (const auto& [id, barcode, description] :
             {std::tuple{31, "BR1", "Gerinnsel"}, std::tuple{32, "BR2", "Hämolyse"}}) {
            auto code = std::make_unique<TBagResultInformation>();
            code->BARCODE = QString::fromUtf8(barcode);
            code->DESCRIPTION = QString::fromUtf8(description);
            lookup.bagResults[id] = std::move(code);
        }
        auto code = std::make_unique<TRunResultInformation>();
        code->BARCODE = QStringLiteral("RR1");
        code->DESCRIPTION = QStringLiteral("Lauf wiederholen");
        lookup.runResults[41] = std::move(code);
    }

    // As the value files are written: one object per sample, line mode.
    QByteArray actualValues() const
    {
        TJSONBuilder json;
        json.lineMode = true;
        json.beginArray();
        const struct
        {
            int second;
            int rpm;
            int rcf;
            // A -1 for rpm or rcf leaves that key out. The first sample therefore has no rcf, and
            // the third has no rpm, an rcf of 0 and a temperature of -1, which is written because
            // temperature is not checked.
            int temperature;
        } samples[] = {{0, 0, -1, 22}, {60, 3200, 1100, 21}, {120, -1, 0, -1}};
        for (const auto& sample : samples) {
            json.beginObject();
            json.addDateTime("timestamp", 2, start + sample.second / 86400.0);
            if (sample.rpm >= 0)
                json.addInteger("rpm", sample.rpm);
            if (sample.rcf >= 0)
                json.addInteger("rcf", sample.rcf);
            json.addInteger("temperature", sample.temperature);
            json.endObject();
        }
        json.endArray();
        return json.getText();
    }
};

// The dots and colons are quoted, like the literal text in the table's file name pattern, so they
// are written as they stand.
inline const QString timePattern = QStringLiteral(R"(dd"."mm"."yyyy hh":"nn":"ss)");

// One column of the run table: its kind number, its header text, whether it is switched on, and up
// to two extra settings.
struct Column
{
    int kind;
    const char* header;
    bool active;
    QString addon1;
    QString addon2;
};

// The run table with every column kind once; "Kennung" is switched off.
inline const Column allColumns[] = {
    {0, "Proben ID", true, {}, {}},
    {1, "Fabriknummer", true, {}, {}},
    {2, "Adresse", true, {}, {}},
    {3, "Kennung", false, {}, {}},
    {4, "Belader", true, {}, {}},
    {5, "Entlader", true, {}, {}},
    {6, "Produkt", true, {}, {}},
    {7, "Status", true, "PASS", "FAIL"},
    {8, "Codes", true, {}, {}},
    {9, "Texte", true, {}, {}},
    {10, "Befund", true, {}, {}},
    {11, "Befundtext", true, {}, {}},
    {12, "Laufbefund", true, {}, {}},
    {13, "Laufbefundtext", true, {}, {}},
    {14, "Datei", true, {}, {}},
    {15, "Start", true, timePattern, {}},
    {16, "Laufstart", true, "hh:nn:ss", {}},
    {17, "Laufende", true, "hh:nn:ss", {}},
    {18, "Ende", true, timePattern, {}},
};

// The full run with a run table of every column kind in the export folder.
class RunTableExport : public FullRunTest
{
protected:
    void SetUp() override
    {
        FullRunTest::SetUp();
        setColumns(allColumns);
    }

    template <class TColumns>
    void setColumns(const TColumns& columns)
    {
        configure([&](TProgramConfiguration& config) {
            TExportFileConfig& table = config.exportFileConfig;
            // The table configuration is reset first, so no column from an earlier setting
            // remains. The five lists then grow together, one entry per column, in the given
            // order.
            table = TExportFileConfig();
            table.createFile = true;
            table.directory = exportFolder();
            // The quoted parts are literal text, and yyyy-mm takes the clock's year and month;
            // tablePath relies on that month.
            table.fileName = QStringLiteral(R"("Export_"yyyy-mm".txt")");
            for (const Column& column : columns) {
                table.fieldIndex << column.kind;
                table.fieldHeader << QString::fromUtf8(column.header);
                table.fieldAddon1 << column.addon1;
                table.fieldAddon2 << column.addon2;
                table.fieldActive << column.active;
            }
        });
        // The folder is created after the configuration is applied, so it exists before any export
        // writes into it.
        QDir().mkpath(exportFolder());
    }

    // Matches the file name pattern at the fixed clock's month; it has to change with the clock or
    // the pattern.
    QString tablePath() const { return exportFolder() + "Export_2024-03.txt"; }
};
