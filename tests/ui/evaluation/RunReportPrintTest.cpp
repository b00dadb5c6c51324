// The printed run report: one page per run drawn through the printer seam into PDF files
// that are read back; a picture of each page goes into the build tree.
#include "tests/ui/evaluation/RunReportFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/PdfPictures.h"

#include "ui/evaluation/ReportPrinterHandlerClass.h"

#include <QPageSize>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

struct TPrintedWord
{
    QRectF box;
    QString text;
};

std::vector<TPrintedWord> printedWords(const QString& pdfFile)
{
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<TPrintedWord> words;
    auto matches = word.globalMatch(pdfWordBoxes(pdfFile));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        words.push_back({QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                         match.captured(5)});
    }
    return words;
}

// Each pair of printed words whose boxes overlap, as "a over b"; with `concerns`, only the
// pairs that hold a word it picks.
QStringList overlappingWords(const std::vector<TPrintedWord>& words,
                             const std::function<bool(const TPrintedWord&)>& concerns = {})
{
    QStringList found;
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            if (concerns && !concerns(words[i]) && !concerns(words[j]))
                continue;
            const QRectF common = words[i].box.intersected(words[j].box);
            if (common.width() > 0.5 && common.height() > 0.5)
                found << words[i].text + QStringLiteral(" over ") + words[j].text;
        }
    }
    return found;
}

class RunReportPrint : public TRunReportFixture
{
protected:
    // The text of the one page printed for the run, its white space simplified and its
    // ligatures ("fi") taken apart.
    QString printed(qint64 runId, const QString& pictureSuffix = QString())
    {
        const qsizetype before = pdf.jobs.size();
        EXPECT_EQ(ReportPrinterHandler->printRunReport(runId), TReportPrinterHandler::TOutcome::Printed);
        EXPECT_EQ(pdf.jobs.size(), before + 1);
        if (pdf.jobs.size() == before)
            return {};
        EXPECT_EQ(pdfPageCount(pdf.jobs.back()), 1);
        savePdfPicture(pdf.jobs.back(), pictureSuffix);
        return pdfText(pdf.jobs.back()).normalized(QString::NormalizationForm_KC).simplified();
    }

    QTemporaryDir output;
    TPdfPrinter pdf{output.path()};
};

TEST_F(RunReportPrint, AStoredFieldbusRunFillsOnePageWithItsDataLimitsReviewsAndGraph)
{
    logOnAdministrator();
    const qint64 runId =
        storeFieldbusRun({.reviews = {12, 13}, .samples = tenMinuteRun(processStart)});
    const QString page = printed(runId);
    for (const QString& expected :
         {QStringLiteral("Quorlane Protokoll"), QStringLiteral("Protokoll der Zentrifugation vom"),
          QStringLiteral("05.03.2024"), QStringLiteral("08:01:00"), QStringLiteral("mit Gerät"),
          QStringLiteral("00000001"), QStringLiteral("USR001 [Jonas Becker] / USR002 [Miriam Conrad]"),
          QStringLiteral("PRG002 [Vollblut, Trennung in Plasma und Erythrozyten]"), QStringLiteral("BAG-0001"),
          QStringLiteral("BRC001"), QStringLiteral("F-12,Drehzahlfehler"), QStringLiteral("F-13,Temperaturfehler Phase 2"),
          QStringLiteral("RRC001 [Lauf ohne Beanstandung]"), QStringLiteral("Produktionsvorschrift für Produktcode"),
          QStringLiteral("Velocor K4"), QStringLiteral("Laufzeit"), QStringLiteral("00:10:00"),
          QStringLiteral("4000Upm"), QStringLiteral("Definierte Toleranzgrenzen für Produktcode"),
          QStringLiteral("Maximale Zeit zwischen Deckel schließen und Start"), QStringLiteral("5 min"),
          QStringLiteral("+(10Upm + 2%)"), QStringLiteral("-(20Upm + 2%)"), QStringLiteral("+2 °C"),
          QStringLiteral("Gedruckt mit Softwareversion V2.10.2"),
          QStringLiteral("Ausdruck erstellt von System Administrator")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
    // Each part of the run row keeps its space before the next, the bold ones too.
    EXPECT_TRUE(
        page.contains(QStringLiteral("Protokoll der Zentrifugation vom 05.03.2024 um 08:01:00 mit Gerät")));
    // The graph: 10 minutes get an axis to 12 minutes, 4000 rpm one to 4500.
    for (const QString& label : {QStringLiteral("00:00:00"), QStringLiteral("00:12:00"), QStringLiteral("4500"),
                                 QStringLiteral("Upm"), QStringLiteral("°C")})
        EXPECT_TRUE(page.contains(label)) << label.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Keine Istwerte")));
    EXPECT_FALSE(page.contains(QStringLiteral("weitere")));
}

TEST_F(RunReportPrint, MoreBagsAndMessagesThanThePageHoldsArePrintedAsFarAsTheyFitWithANote)
{
    TFieldbusRun run{.errors = {1, 2, 3}, .reviews = {10, 11, 12, 13, 14, 15, 16, 18, 19},
                     .samples = tenMinuteRun(processStart)};
    run.bags.clear();
    for (int k = 1; k <= 20; ++k)
        run.bags.push_back({QStringLiteral("BAG-%1").arg(k, 4, 10, QLatin1Char('0')),
                            QStringLiteral("BRC00%1").arg(k % 4 + 1)});
    // A barcode too long for its column is cut short before the next one.
    run.bags[1].barcode = QStringLiteral("=W1234 24 123456 00 CP000-A0B0C0D0E0F0");
    const QString page = printed(storeFieldbusRun(run));
    EXPECT_TRUE(page.contains(QStringLiteral("BAG-0016")));
    EXPECT_TRUE(page.contains(QStringLiteral("=W1234 24 123")));
    EXPECT_TRUE(page.contains(QStringLiteral("(+4 weitere)")));
    EXPECT_TRUE(page.contains(QStringLiteral("(+6 weitere)")));
    EXPECT_FALSE(page.contains(QStringLiteral("BAG-0017")));
    EXPECT_FALSE(page.contains(QStringLiteral("CP000")));
    EXPECT_FALSE(page.contains(QStringLiteral("F-13")));

    const std::vector<TPrintedWord> words = printedWords(pdf.jobs.back());
    ASSERT_GT(words.size(), 100u);
    EXPECT_EQ(overlappingWords(words), QStringList());
}

// The paper protocol is the record that QA keeps, and it shows each review as the run
// information window does: a line too long for its half of a row takes the whole row, and
// on a page too narrow even for that it goes on in the rows below, which push the rest of
// the page down.  Nothing is cut, nothing overlaps.
TEST_F(RunReportPrint, ErrorAndReviewLinesArePrintedWholeAndMoveTheRestOfThePageDown)
{
    const qint64 runId =
        storeFieldbusRun({.reviews = {12, 25, 26, 13}, .samples = tenMinuteRun(processStart)});
    const QStringList reviewLines = {
        QStringLiteral("F-12,Drehzahlfehler"),
        QStringLiteral("F-25,Verbindung zur Zentrifuge während Aufzeichnung verloren"),
        QStringLiteral("F-26,Feldbus-Schnittstellenprogramm während Aufzeichnung beendet"),
        QStringLiteral("F-13,Temperaturfehler Phase 2"),
    };
    QSet<QString> reviewWords;
    for (const QString& line : reviewLines) {
        for (const QString& word : line.split(u' '))
            reviewWords.insert(word);
    }
    const auto isReviewWord = [&](const TPrintedWord& word) { return reviewWords.contains(word.text); };

    // A slip as tall as A4 and too narrow for the longer reviews in one row.
    const std::pair<QPageSize, const char*> pages[] = {
        {QPageSize(QPageSize::A4), "A4"},
        {QPageSize(QSizeF(140, 297), QPageSize::Millimeter, QStringLiteral("slip")), "slip"},
    };
    for (const auto& [size, name] : pages) {
        SCOPED_TRACE(name);
        pdf.settings().setPageSize(size);
        const QString page = printed(runId, QString::fromLatin1(name));
        for (const QString& line : reviewLines)
            EXPECT_TRUE(page.contains(line)) << line.toStdString();
        const std::vector<TPrintedWord> words = printedWords(pdf.jobs.back());
        EXPECT_EQ(overlappingWords(words, isReviewWord), QStringList());
        double lowestReview = 0;
        std::optional<double> runResultTop;
        for (const TPrintedWord& word : words) {
            // Each line begins with its code, the last line's the lowest.
            if (word.text.startsWith(QStringLiteral("F-")))
                lowestReview = std::max(lowestReview, word.box.bottom());
            if (word.text == QStringLiteral("Laufbefund"))
                runResultTop = word.box.top();
        }
        ASSERT_TRUE(runResultTop.has_value());
        EXPECT_GT(*runResultTop, lowestReview) << "the run result row stays below the reviews";
    }
}

TEST_F(RunReportPrint, ARunWithoutActualValuesSaysSoWhereTheGraphWouldBe)
{
    const QString page = printed(storeFieldbusRun({}));
    EXPECT_TRUE(page.contains(QStringLiteral("Keine Istwerte für den Ausdruck vorhanden")));
    EXPECT_FALSE(page.contains(QStringLiteral("00:00:00")));
}

TEST_F(RunReportPrint, RunsThatCannotBeReadAreNamedAndTheOthersPrinted)
{
    const qint64 first = storeFieldbusRun({});
    const qint64 second = storeFieldbusRun({});
    ReportPrinterHandler->printRunReports({first, 987654, second, 987655});
    ASSERT_EQ(pdf.jobs.size(), 2);
    EXPECT_TRUE(pdfText(pdf.jobs[1]).contains(QString::number(second)));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("987654, 987655")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("kein Protokoll gedruckt")));
}

// Under another program's lock the reports wait for it once, print nothing that the lock
// kept back, and name every run left out with the lock as the cause.
TEST_F(RunReportPrint, UnderTheLockTheReportsWaitOnceAndNameTheRunsLeftOut)
{
    const qint64 first = storeFieldbusRun({});
    const qint64 second = storeFieldbusRun({});
    const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
    ASSERT_TRUE(lock.isHeld());
    const TLockWaitScope briefWait(*DatabaseHandler, 100);
    const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
    ReportPrinterHandler->printRunReports({first, second});
    EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, 100) << "one wait for two runs";
    EXPECT_TRUE(pdf.jobs.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("%1, %2").arg(first).arg(second)));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("von einem anderen Programm benutzt")));
}

} // namespace
