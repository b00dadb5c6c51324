// The access report on PDF: its pages with their headers and the table's geometry.
#include "tests/ui/evaluation/AccessHistoryFixture.h"

#include "tests/support/PdfPrinter.h"

#include "data/RegistryHandlerClass.h"
#include "ui/evaluation/AccessHistoryPrinterHandlerClass.h"

#include <QRegularExpression>

namespace {

// Prints access reports through a handler bound to the registry and the fake clock, with each
// print collected as a PDF job in the test's folder.
class AccessHistoryReportTest : public TAccessHistoryFixture
{
protected:
    void SetUp() override
    {
        TAccessHistoryFixture::SetUp();
        // The handler reads the fake clock, so each page header carries 05.03.2024 and 12:00:00.
        handler = std::make_unique<TAccessHistoryPrinterHandler>(*RegistryHandler, clock);
    }

    static QString line(int id, const QString& user, bool failed)
    {
        // For example, line(7, "Anna", false) gives
        // "7","05.03.2024","08:15:00","Anna","Erfolgreiche Anmeldung",- with the last field
        // unquoted.
        return QStringLiteral("\"%1\",\"05.03.2024\",\"08:15:00\",\"%2\",\"%3\",%4")
            .arg(id)
            .arg(user, failed ? QStringLiteral("Anmeldung gescheitert (Ungültiges Kennwort)")
                              : QStringLiteral("Erfolgreiche Anmeldung"),
                 failed ? QStringLiteral("+") : QStringLiteral("-"));
    }

    // The left and right edges of each word of the first page that has the text.
    std::vector<std::pair<double, double>> wordEdges(const QString& file, const QString& word) const
    {
        static const QRegularExpression box(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
        std::vector<std::pair<double, double>> edges;
        // Each match captures a word's left edge, its right edge and its text from the word boxes
        // of the PDF.
        for (const auto& match : box.globalMatch(pdfWordBoxes(file))) {
            if (match.captured(3) == word)
                edges.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
        }
        return edges;
    }

    TPdfPrinter pdf{dir.path()};
    std::unique_ptr<TAccessHistoryPrinterHandler> handler;
};

TEST_F(AccessHistoryReportTest, LinesBeyondAPageGoOnFurtherPagesEachWithItsHeader)
{
    handler->setReportStartDate(encodeDate(2024, 2, 4));
    handler->setReportEndDate(encodeDate(2024, 3, 5));
    ASSERT_TRUE(handler->printAccessReport({line(1, QStringLiteral("Anna"), false)}));
    const int rows = handler->rowsPerPage();
    ASSERT_GT(rows, 5);
    // A one-line report fits on one page, so its footer reads "1 von 1".
    EXPECT_TRUE(pdfText(pdf.jobs[0]).contains(QStringLiteral("1 von 1")));

    QStringList lines;
    // 2 × rows + 5 lines fill two pages and leave 5 lines for a third, and the even ids are failed
    // log-ons.
    for (int id = 1; id <= 2 * rows + 5; ++id)
        lines << line(id, QStringLiteral("Anna"), id % 2 == 0);
    ASSERT_TRUE(handler->printAccessReport(lines));
    ASSERT_EQ(pdf.jobs.size(), 2);
    EXPECT_EQ(handler->pageCount(), 3);
    EXPECT_EQ(pdfPageCount(pdf.jobs[1]), 3);
    // The report's font joins "ff" and "fi" into ligatures.
    const QStringList pages =
        pdfText(pdf.jobs[1]).normalized(QString::NormalizationForm_KC).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    const std::array<int, 3> rowsOnPage = {rows, rows, 5};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        const QString& text = pages[page];
        // The \s+ allows any spacing or line breaks that text extraction puts between the words of
        // the footer.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Seite\\s+%1\\s+von\\s+3").arg(page + 1))));
        for (const char* header : {"Quorlane Plus Zugriffsbericht", "05.03.2024", "12:00:00",
                                   "Berichtszeitraum:", "04.02.2024", "bis", "Anwender/Identifikation"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(header))) << header;
        // Every line has the time 08:15:00 while the header shows 12:00:00, so counting it counts
        // the page's table rows.
        EXPECT_EQ(text.count(QStringLiteral("08:15:00")), rowsOnPage[std::size_t(page)]);
    }
}

// The table is centred on the widths of its widest cells; the ids end on one edge.
TEST_F(AccessHistoryReportTest, TheTableCentresOnItsWidestCellsWithTheIdsRightAligned)
{
    // The two reports differ only in the second user's name, so only the width of the user column
    // changes between the jobs.
    ASSERT_TRUE(handler->printAccessReport({line(7, QStringLiteral("Anna"), false),
                                           line(12345, QStringLiteral("Berta"), true)}));
    ASSERT_TRUE(handler->printAccessReport(
        {line(7, QStringLiteral("Anna"), false),
         line(12345, QStringLiteral("Bertholdine-Maximiliane von Hohenzollern-Sigmaringen"), true)}));
    ASSERT_EQ(pdf.jobs.size(), 2);

    const auto shortIds = wordEdges(pdf.jobs[0], QStringLiteral("7"));
    const auto longIds = wordEdges(pdf.jobs[0], QStringLiteral("12345"));
    ASSERT_EQ(shortIds.size(), 1u);
    ASSERT_EQ(longIds.size(), 1u);
    // Ids 7 and 12345 end within half a unit of each other while 7 starts further right, which is
    // how right alignment shows.
    EXPECT_NEAR(shortIds[0].second, longIds[0].second, 0.5);
    EXPECT_GT(shortIds[0].first, longIds[0].first);

    const auto narrowTable = wordEdges(pdf.jobs[0], QStringLiteral("ID"));
    const auto wideTable = wordEdges(pdf.jobs[1], QStringLiteral("ID"));
    ASSERT_EQ(narrowTable.size(), 1u);
    ASSERT_EQ(wideTable.size(), 1u);
    // The long name widens the table, and centring moves its ID header more than 20 units to the
    // left.
    EXPECT_LT(wideTable[0].first + 20, narrowTable[0].first);
}

} // namespace
