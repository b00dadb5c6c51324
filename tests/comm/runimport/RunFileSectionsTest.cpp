// The sections of a run protocol: the process data with its references, the error and
// review lines with their time kinds, the result codes and findings, and the actual values
// of the older form and of the program's own.
#include "tests/comm/runimport/RunImportFixture.h"

#include <QFileInfo>

namespace {

class RunFileSections : public RunImportFixture
{
protected:
    // A protocol of the first Velocor, process start 12 May 2023 23:58, with these lines
    // after its process data.
    QString protocolWith(const QStringList& more, const QString& processLine = defaultProcessLine())
    {
        // The counter gives each call a new name, run1.QXP, run2.QXP and so on, so protocols
        // written in the same test do not share a file name.
        return writePlain(QStringLiteral("run%1.QXP").arg(++files),
                          QStringList{QStringLiteral("<P>"), processLine} + more);
    }
    // Static because a default argument cannot call a non-static member. Its eight items are the
    // marker, the instrument serial, the loading and unloading users ('-' for none), the product,
    // the bags B001 and B002, and the start as ddMMyyyyhhmm. The start 120520232358 is the moment
    // start() returns.
    static QString defaultProcessLine()
    {
        return QStringLiteral("X;00000001;-;-;PRG001;B001;B002;120520232358");
    }
    // Reference for the expected times below: offsets, times of day and sample times are all
    // checked as whole seconds after this moment.
    static TDateTime start() { return encodeDateTime(2023, 5, 12, 23, 58, 0); }

    // Counts protocols written by protocolWith in the current test, starting at 0.
    int files = 0;
};

TEST_F(RunFileSections, TheProcessDataGiveTheRunItsReferencesBagsAndStart)
{
    // 010520231405 reads as day, month, year, hour and minute, so 1 May 2023 at 14:05, in place of
    // the default line's 12 May.
    EXPECT_EQ(importOne(protocolWith({}, QStringLiteral("X;00000001;-;-;PRG001;B001;B002;010520231405"))), 0);
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->INSTRUMENT_ID,
              InstrumentManager->getInstrumentIdBySerialNumber(QStringLiteral("00000001")));
    // Users given as '-' leave both user ids at 0 rather than failing as unknown.
    EXPECT_EQ(run->LOAD_USER_ID, 0);
    EXPECT_EQ(run->UNLOAD_USER_ID, 0);
    EXPECT_EQ(run->PRODUCT_ID, productId("PRG001"));
    ASSERT_EQ(run->getBagCount(), 2);
    EXPECT_EQ(run->getBag(0)->BARCODE, QStringLiteral("B001"));
    EXPECT_EQ(run->getBag(1)->BARCODE, QStringLiteral("B002"));
    EXPECT_EQ(seconds(run->PROCESS_START), seconds(encodeDateTime(2023, 5, 1, 14, 5, 0)));
    EXPECT_TRUE(run->LOGFILE.isEmpty()) << "no I section, no actual-value file";
}

TEST_F(RunFileSections, EveryInstrumentNameTheExportWritesIsFound)
{
    const qint64 second = InstrumentManager->getInstrumentIdByBusAddress(2);
    const qint64 network = networkInstrumentId();
    struct Case
    {
        const char* item;
        qint64 expected;
    };
    // The four spellings that the export's device name styles can produce are serial number, full
    // name, bus address and IP address. The first three must resolve to the same bus instrument.
    const Case cases[] = {
        {"00000002", second}, {"Velocor K4 Bus 2", second}, {"2", second}, {"127.0.0.1", network}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::vector<qint64> before = newRunIds();
        ASSERT_EQ(importOne(protocolWith({}, QStringLiteral("X;%1;-;-;PRG001;B1;120520232358").arg(c.item))),
                  0);
        const std::vector<qint64> after = newRunIds();
        // Each spelling must add exactly one run, and the newest id is the one checked.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(loadRun(after.back())->INSTRUMENT_ID, c.expected);
        forgetNewRuns();
    }
}

TEST_F(RunFileSections, FaultyProcessDataAreStatusBits)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        qint32 expected;
    };
    // A process line needs at least marker, instrument, two users, product, one bag and start; six
    // items fail the count. Two unknown users set both bits together, so faults are ORed. Day 32
    // and a start with seconds appended are both rejected. From 31.12.9999 23:58, an event at
    // 00'05'30 lands at 00:03:30 of a day after 9999. Fourteen older-form samples 10 s apart put
    // the last at 130 s, 00:00:10 of that day. In both cases the start is reported as faulty.
    const Case cases[] = {
        {"six items", {"<P>", "X;00000001;-;-;PRG001;120520232358"}, risProcessItems},
        {"marker last", {"<P>"}, risNoSeparator},
        {"no instrument", {"<P>", "X;-;-;-;PRG001;B1;120520232358"}, risNoInstrumentItem},
        {"no product", {"<P>", "X;00000001;-;-;-;B1;120520232358"}, risNoProductItem},
        {"unknown instrument", {"<P>", "X;SN999;-;-;PRG001;B1;120520232358"}, risUnknownInstrument},
        {"unknown users",
         {"<P>", "X;00000001;U1;U2;PRG001;B1;120520232358"},
         risUnknownLoadingUser | risUnknownUnloadingUser},
        {"unknown product", {"<P>", "X;00000001;USR001;-;PRG999;B1;120520232358"}, risUnknownProduct},
        {"no such day", {"<P>", "X;00000001;-;-;PRG001;B1;320520232358"}, risProcessStart},
        {"with seconds", {"<P>", "X;00000001;-;-;PRG001;B1;12052023235800"}, risProcessStart},
        {"an event past the calendar",
         {"<P>", "X;00000001;-;-;PRG001;B1;311299992358", "<F>", "00'05'30;E-12;x"},
         risProcessStart},
        {"a sample past the calendar",
         {"<P>", "X;00000001;-;-;PRG001;B1;311299992358", "<I>", "1000;+4", "1000;+4", "1000;+4", "1000;+4",
          "1000;+4", "1000;+4", "1000;+4", "1000;+4", "1000;+4", "1000;+4", "1000;+4", "1000;+4", "1000;+4",
          "1000;+4"},
         risProcessStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importOne(writePlain(QStringLiteral("p.QXP"), c.lines)), c.expected);
    }
    // None of the cases, including those that fail only on a reference, leaves a stored run.
    EXPECT_TRUE(newRunIds().empty());
}

TEST_F(RunFileSections, ErrorAndReviewLinesAreDatedByTheirTimeKind)
{
    struct Case
    {
        const char* name;
        QString line;
        // 'E' error, 'F' review, 0 nothing
        char type;
        qint64 code;
        qint64 value;
        qint64 secondsAfterStart;
    };
    // Offsets read as hh'mm'ss, so 00'05'30 gives 330 s, while 001.234 is seconds with a thousands
    // dot, giving 1234 s. A value takes its number from text such as 150rpm or -4°C. Against the
    // 23:58 start, 23:59:00 is 60 s later, but 00:01:00 is earlier in the day and is put on the
    // next day, giving 180 s. This holds even when the start's date is written before it. Minutes
    // of 75 leave an error at offset 0.
    const Case cases[] = {
        {"offset", "00'05'30;E-12;x", 'E', 12, 0, 330},
        {"offset in seconds with a unit", "001.234;F-07;Text;150rpm", 'F', 7, 150, 1234},
        {"offset in seconds without a value", "001.234;F-07;Text", 'F', 7, 0, 1234},
        {"negative value", "00'00'10;F-03;Temperatur;-4°C", 'F', 3, -4, 10},
        {"time of day", "23:59:00;F-02;Text;5", 'F', 2, 5, 60},
        {"time of day on the next day", "00:01:00;F-02;Text;5", 'F', 2, 5, 180},
        {"date and time", "12.05.2023;23:59:00;F-02;Text;5", 'F', 2, 5, 60},
        {"date and time on the next day", "12.05.2023;00:01:00;F-02;Text;5", 'F', 2, 5, 180},
        {"minutes beyond the hour", "00'75'00;E-12;x", 'E', 12, 0, 0},
        {"an empty error text", "00'00'20;E-09;", 'E', 9, 0, 20},
        {"one item", "Kein Überwachungsfehler", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> before = newRunIds();
        // Each line is wrapped in an F section after the default process line, so bags B001 and
        // B002 exist.
        ASSERT_EQ(importOne(protocolWith({QStringLiteral("<F>"), c.line})), 0);
        const std::vector<qint64> after = newRunIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        const TRunInformation& run = *loadRun(after.back());
        // A one-item line becomes neither an error nor a review, yet the import still returns
        // status 0.
        EXPECT_EQ(run.getRunErrorCount(), c.type == 'E' ? 1 : 0);
        EXPECT_EQ(run.getRunReviewCount(), c.type == 'F' ? 1 : 0);
        if (c.type == 'E') {
            EXPECT_EQ(run.getRunError(0)->ERROR_CODE, c.code);
            // Error lines are expected to store value 0 whatever text follows the code.
            EXPECT_EQ(run.getRunError(0)->ERROR_VALUE, 0);
            EXPECT_EQ(seconds(run.getRunError(0)->ERROR_TIME), seconds(start()) + c.secondsAfterStart);
        } else if (c.type == 'F') {
            EXPECT_EQ(run.getRunReview(0)->REVIEW_CODE, c.code);
            EXPECT_EQ(run.getRunReview(0)->REVIEW_VALUE, c.value);
            EXPECT_EQ(seconds(run.getRunReview(0)->REVIEW_TIME), seconds(start()) + c.secondsAfterStart);
        }
        forgetNewRuns();
    }
}

TEST_F(RunFileSections, ResultCodesAndFindingsGoToTheirBagsAndTheRun)
{
    ASSERT_EQ(
        importOne(protocolWith(
            {QStringLiteral("<F>"), QStringLiteral("<B>"), QStringLiteral("B002;BRC002;Hämolyse"),
             QStringLiteral("-;RRC001;Lauf wiederholen"), QStringLiteral("<K>"),
             QStringLiteral("B001;BRC003;Gerinnsel;zweite Sichtung"), QStringLiteral("-;RRC002;Freigabe;")})),
        0);
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    // B lines set result codes: '-' addresses the run, and a barcode addresses that bag.
    EXPECT_EQ(run->RUN_RESULT_ID, runResultId("RRC001"));
    // B001 appears only in a K line, and K lines set no result, so its result stays 0.
    EXPECT_EQ(run->getBag(0)->BAG_RESULT_ID, 0);
    EXPECT_EQ(run->getBag(1)->BAG_RESULT_ID, bagResultId("BRC002"));
    ASSERT_EQ(run->getBag(0)->getFindingCount(), 1);
    // K lines add findings instead, and the comment comes from the fourth item, not the third.
    EXPECT_EQ(run->getBag(0)->getFinding(0)->BAG_RESULT_ID, bagResultId("BRC003"));
    EXPECT_EQ(run->getBag(0)->getFinding(0)->COMMENT, QStringLiteral("zweite Sichtung"));
    EXPECT_EQ(run->getBag(1)->getFindingCount(), 0);
    ASSERT_EQ(run->getRunFindingCount(), 1);
    EXPECT_EQ(run->getRunFinding(0)->RUN_RESULT_ID, runResultId("RRC002"));
    // The trailing separator leaves an empty fourth item, which is stored as an empty comment.
    EXPECT_TRUE(run->getRunFinding(0)->COMMENT.isEmpty());
}

TEST_F(RunFileSections, FaultyResultAndFindingLinesAreStatusBits)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        qint32 expected;
    };
    // A B line must have exactly three items: both two and four fail. For K lines, two items fail
    // while four are their normal form. Unknown bags and codes set their own bits in either
    // section.
    const Case cases[] = {
        {"B line of 4 items", {"<B>", "B001;BRC001;Text;mehr"}, risFindingItems},
        {"B line of 2 items", {"<B>", "B001;BRC001"}, risFindingItems},
        {"B line, unknown bag", {"<B>", "B009;BRC001;Text"}, risUnknownBag},
        {"B line, unknown bag code", {"<B>", "B001;BRC999;Text"}, risUnknownBagResult},
        {"B line, unknown run code", {"<B>", "-;RRC999;Text"}, risUnknownRunResult},
        {"K line of 2 items", {"<K>", "B001;BRC001"}, risFindingItems},
        {"K line, unknown bag", {"<K>", "B009;BRC001;Text;"}, risUnknownBag},
        {"K line, unknown bag code", {"<K>", "B001;BRC999;Text;"}, risUnknownBagResult},
        {"K line, unknown run code", {"<K>", "-;RRC999;Text;"}, risUnknownRunResult},
        // Only the first B section is read.
        {"second B section", {"<B>", "B001;BRC001;Text", "<B>", "B009;BRC001;Text"}, 0},
        // An empty F section: the B lines are read once, as B lines.
        {"empty F section", {"<F>", "<B>", "B001;BRC001;Text"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importOne(protocolWith(c.lines)), c.expected);
    }
}

TEST_F(RunFileSections, ActualValuesOfTheOlderForm)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        bool withTemperature;
        std::vector<std::pair<qint64, qint64>> samples;
    };
    const Case cases[] = {
        {"signed temperatures", {"<I>", "1000;+4", "1500;+5"}, true, {{1000, 4}, {1500, 5}}},
        {"no temperatures", {"<I>", "x;1000", "x;1500"}, false, {{1000, 0}, {1500, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> before = newRunIds();
        ASSERT_EQ(importOne(protocolWith(c.lines)), 0);
        const std::vector<qint64> after = newRunIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        const TRunInformation& run = *loadRun(after.back());
        // The folder 2023-05 is the month of the process start. The file is parsed as raw JSON to
        // check which keys are written at all.
        QFile file(dataFolder() + "RunData/2023-05/" + run.LOGFILE);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const TJSONParser parsed(file.readAll());
        ASSERT_FALSE(parsed.error);
        ASSERT_EQ(parsed.getObjectCount(), int(c.samples.size()));
        for (int i = 0; i < parsed.getObjectCount(); ++i) {
            const TJSONObject& sample = *parsed.getObjectAt(i);
            // Samples of the older form are placed 10 s apart, the first at the process start.
            EXPECT_EQ(seconds(sample.getValue("timestamp")->asDateTime()), seconds(start()) + 10 * i);
            EXPECT_EQ(sample.getValue("rpm")->asInteger(), c.samples[std::size_t(i)].first);
            // No rcf key is written for imported samples.
            EXPECT_FALSE(sample.getValue("rcf"));
            // The temperature key is present only when the protocol carried temperatures.
            EXPECT_EQ(sample.getValue("temperature") != nullptr, c.withTemperature);
            if (c.withTemperature) {
                EXPECT_EQ(sample.getValue("temperature")->asInteger(), c.samples[std::size_t(i)].second);
            }
        }
        forgetNewRuns();
    }
}

TEST_F(RunFileSections, ActualValuesOfTheProgramsOwnForm)
{
    // The program's own form is hh'mm'ss;speed;temperature, so 00'01'30 gives 90 s. The four-item
    // line keeps 3000 as its speed and its last item, 0, as the temperature, dropping 1100.
    ASSERT_EQ(
        importOne(protocolWith({QStringLiteral("<I>"), QStringLiteral("00'00'00;0;22"),
                                QStringLiteral("00'00'07;1200;-2"), QStringLiteral("00'01'30;3000;1100;0")})),
        0);
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    TActualValueSamples samples;
    ASSERT_TRUE(TActualValueFile::read(dataFolder() + "RunData/2023-05/" + run->LOGFILE, samples));
    ASSERT_EQ(samples.size(), 3u);
    const std::vector<std::tuple<qint64, qint64, qint64>> expected{{0, 0, 22}, {7, 1200, -2}, {90, 3000, 0}};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seconds(samples[i].time), seconds(start()) + std::get<0>(expected[i]));
        EXPECT_EQ(samples[i].rpm, std::get<1>(expected[i]));
        EXPECT_EQ(samples[i].temperature, std::get<2>(expected[i]));
    }
}

// Nothing is stored of such a run, and no actual-value file is left of it.
TEST_F(RunFileSections, FaultyErrorAndSampleLinesAreStatusBits)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        qint32 expected;
    };
    const Case cases[] = {
        {"F line of 2 items", {"<F>", "00'05'30;E-12"}, risEventItems},
        {"F line without a time", {"<F>", "12:00;E-12;x"}, risEventTime},
        {"F line, neither E nor F", {"<F>", "00'05'30;X-12;x"}, risEventCode},
        {"F line, code no number", {"<F>", "00'05'30;E-1x;x"}, risEventNumber},
        {"F line, value no number", {"<F>", "00'05'30;F-07;Text;1x5rpm"}, risEventNumber},
        {"I line of 1 item", {"<I>", "00'00'00;0;+22", "1000"}, risSampleItems},
        {"I line, speed no number", {"<I>", "00'00'00;0;+22", "1x00;+4"}, risSampleNumber},
        {"I line, temperature no number", {"<I>", "00'00'00;0;+22", "00'00'10;1200;2x"}, risSampleNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importOne(protocolWith(c.lines)), c.expected);
    }
    EXPECT_TRUE(newRunIds().empty());
    // A failed import leaves no actual-value file behind in the start's month folder.
    EXPECT_TRUE(QDir(dataFolder() + "RunData/2023-05").entryList(QDir::Files).isEmpty());
}

TEST_F(RunFileSections, ReadingHelpers)
{
    // Inner empty items are kept, while the empty item after a trailing separator is dropped.
    EXPECT_EQ(TAsciiImportHandler::splitDataLine(QStringLiteral("a;;b;"), u';'),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_TRUE(TAsciiImportHandler::splitDataLine(QString(), u';').isEmpty());
    // The number is read from the start of the text, a text with no number gives 0, and one too
    // large to hold gives nullopt.
    EXPECT_EQ(TAsciiImportHandler::parseTrailingNumber(QStringLiteral("150rpm")), 150);
    EXPECT_EQ(TAsciiImportHandler::parseTrailingNumber(QStringLiteral("rpm")), 0);
    EXPECT_EQ(TAsciiImportHandler::parseTrailingNumber(QStringLiteral("99999999999s")), std::nullopt);
    // A two-digit number is accepted with a leading zero, while three digits or a letter give -1.
    EXPECT_EQ(TAsciiImportHandler::parseInstrumentNumber(QStringLiteral("07")), 7);
    EXPECT_EQ(TAsciiImportHandler::parseInstrumentNumber(QStringLiteral("123")), -1);
    EXPECT_EQ(TAsciiImportHandler::parseInstrumentNumber(QStringLiteral("a")), -1);
}

// The hand-written protocol the export's test compares with: every section reads without a
// fault of its form; only its references, which this installation lacks, are unknown.
TEST_F(RunFileSections, TheGoldenProtocolHasNoFaultOfForm)
{
    const QString path =
        writeProtocol(QStringLiteral("golden.QXP"),
                      readFile(QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/RunProtocol.QXP")));
    // This installation lacks the protocol's references, so only the six unknown-reference bits
    // may be set, and no bit for a fault of form.
    EXPECT_EQ(importOne(path), risUnknownInstrument | risUnknownLoadingUser | risUnknownUnloadingUser |
                                   risUnknownProduct | risUnknownBagResult | risUnknownRunResult);
}

} // namespace
