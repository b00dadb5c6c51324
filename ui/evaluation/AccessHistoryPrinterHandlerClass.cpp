/*
 * Lays out and prints the access report through the program's printer. printAccessReport records
 * the moment of printing, starts a landscape job and then needs a fixed order: fonts are measured
 * against the printer, the column widths against the fonts, and the page layout against both.
 * Pages are then drawn one after another until all lines are used. target and canvas point at the
 * printer only while a report is being printed; they are set to null again once the job has ended.
 */
#include "ui/evaluation/AccessHistoryPrinterHandlerClass.h"

#include "data/RegistryHandlerClass.h"
#include "platform/CommaText.h"
#include "ui/main/InformationWindow.h"
#include "ui/main/PrinterClass.h"
#include "ui/main/WindowsColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

TAccessHistoryPrinterHandler* AccessHistoryPrinterHandler = nullptr;

namespace {

constexpr TColor headerBandColor = 0xB8A78C;
constexpr TColor failedRowColor = 0xC2B4E9;
constexpr TColor rowColor = 0xFFFFFF;

const char16_t* const headings[] = {u"ID", u"Datum", u"Uhrzeit", u"Anwender/Identifikation", u"Meldung"};

int truncated(double value)
{
    // Rounds toward zero, so every scaled measure is cut down to whole device pixels.
    return int(std::trunc(value));
}

QFont reportFont(int pointSize, QFont::Weight weight)
{
    return QFont(QStringLiteral("MS Sans Serif"), pointSize, weight);
}

// The five fields of a line; a line without a message has fewer items.
QStringList lineItems(const QString& line)
{
    QStringList items = splitCommaText(line);
    // Missing fields are padded with empty strings and extra ones are dropped, so items 0 to 4 can
    // always be indexed.
    items.resize(5);
    return items;
}

} // namespace

TAccessHistoryPrinterHandler::TAccessHistoryPrinterHandler(const TRegistryHandler& registry, const TClock& clock)
    : registry(registry), clock(clock)
{
    // std::trunc drops the fractional part of the current moment, so both ends of the period start
    // as today's date without a time.
    const TDateTime today = std::trunc(clock.now());
    setReportStartDate(today);
    setReportEndDate(today);
}

void TAccessHistoryPrinterHandler::setReportStartDate(TDateTime date)
{
    startText = formatDateTime(registry.getFormatDate(), date);
}

void TAccessHistoryPrinterHandler::setReportEndDate(TDateTime date)
{
    endText = formatDateTime(registry.getFormatDate(), date);
}

bool TAccessHistoryPrinterHandler::printAccessReport(const QStringList& lines)
{
    const TDateTime now = clock.now();
    printDate = formatDateTime(registry.getFormatDate(), now);
    printTime = formatDateTime(registry.getFormatTime(), now);
    TPrinter& device = printer();
    device.settings().setPageOrientation(QPageLayout::Landscape);
    // If the job cannot start, nothing is drawn and target and canvas stay null.
    if (!device.beginDoc(QStringLiteral("Quorlane Plus Zugriffsbericht")))
        return false;
    target = &device;
    canvas = &device.canvas();
    measureFonts();
    measureColumnWidths(lines);
    computePageLayout(int(lines.size()));
    int lineIndex = 0;
    int page = 1;
    // There is always at least one page: with no lines, no rows are drawn and the index 0 already
    // reaches the end. A new page starts only when lines remain.
    for (;;) {
        drawPageHeader(page);
        drawTableHeader();
        lineIndex = drawTableRows(lines, lineIndex);
        if (lineIndex >= lines.size())
            break;
        device.newPage();
        ++page;
    }
    device.endDoc();
    canvas = nullptr;
    target = nullptr;
    return true;
}

void TAccessHistoryPrinterHandler::measureFonts()
{
    regular9 = reportFont(9, QFont::Normal);
    bold9 = reportFont(9, QFont::Bold);
    regular14 = reportFont(14, QFont::Normal);
    const QFontMetrics metrics9(regular9, &target->settings());
    const QFontMetrics metrics14(regular14, &target->settings());
    // The height of a line is the vertical unit, and the width of "H" is the blank placed beside
    // text; both are measured with the printer's settings, so they are in device pixels.
    u9 = metrics9.height();
    s9 = metrics9.horizontalAdvance(u'H');
    u14 = metrics14.height();
    s14 = metrics14.horizontalAdvance(u'H');
}

int TAccessHistoryPrinterHandler::textWidth(const QFont& font, const QString& text) const
{
    return QFontMetrics(font, &target->settings()).horizontalAdvance(text);
}

void TAccessHistoryPrinterHandler::measureColumnWidths(const QStringList& lines)
{
    // Each column is at least as wide as its bold heading; after that, the widest regular item in
    // the column decides.
    for (int column = 0; column < columnCount; ++column)
        widths[std::size_t(column)] = textWidth(bold9, QString::fromUtf16(headings[column]));
    for (const QString& line : lines) {
        const QStringList items = lineItems(line);
        for (int column = 0; column < columnCount; ++column)
            widths[std::size_t(column)] = std::max(widths[std::size_t(column)], textWidth(regular9, items[column]));
    }
}

void TAccessHistoryPrinterHandler::computePageLayout(int lineCount)
{
    const QRect page = target->pageRect();
    TPageLayout& l = layout;
    // Example: a 3000 by 2000 page gives margins of 150 and 100. With u9 = 40 the period line is
    // at 172, the pitch is 64, the header is at 292 and the first row at 356, giving (2000 - 100 -
    // 356) / 64 = 24 rows per page. Fifty lines then need (50 + 23) / 24 = 3 pages, and no lines
    // still count as one page.
    l.mx = truncated(page.width() * 0.05);
    l.my = truncated(page.height() * 0.05);
    l.width = page.width() - 2 * l.mx;
    l.titleTop = l.my;
    l.logo = QRect(l.mx, l.titleTop, truncated(u14 * 6.593220339), u14);
    l.periodTop = l.titleTop + truncated(u9 * 1.8);
    l.pitch = truncated(u9 * 1.6);
    l.textOffset = truncated(u9 * 0.3);
    l.headerTop = l.periodTop + truncated(u9 * 3);
    l.firstRowTop = l.headerTop + l.pitch;
    l.rowsPerPage = std::max(1, (page.height() - l.my - l.firstRowTop) / l.pitch);
    l.pageCount = std::max(1, (lineCount + l.rowsPerPage - 1) / l.rowsPerPage);
    // Ten blanks of s9: two for each of the five columns.
    int tableWidth = 10 * s9;
    for (const int width : widths)
        tableWidth += width;
    // The table is centred; each column has a blank of s9 on either side of its text.
    l.borders[0] = l.mx + (l.width - tableWidth) / 2;
    for (int column = 0; column < columnCount; ++column)
        l.borders[std::size_t(column) + 1] = l.borders[std::size_t(column)] + widths[std::size_t(column)] + 2 * s9;
}

void TAccessHistoryPrinterHandler::drawTextAt(const QFont& font, int x, int top, const QString& text)
{
    canvas->setFont(font);
    // Callers give the top of the text; adding the ascent turns it into the baseline that
    // QPainter::drawText expects.
    canvas->drawText(QPoint(x, top + QFontMetrics(font, &target->settings()).ascent()), text);
}

void TAccessHistoryPrinterHandler::drawPageHeader(int page)
{
    const TPageLayout& l = layout;
    canvas->setBrush(Qt::white);
    canvas->setPen(Qt::black);
    canvas->drawPixmap(l.logo, TWndInformation::BmpKestrovaLogo());
    const int right = l.mx + l.width;
    drawTextAt(regular14, l.logo.x() + l.logo.width() + s14, l.titleTop, QStringLiteral("Quorlane Plus Zugriffsbericht"));
    // The time ends at the right margin, and the date stands s9 to its left.
    const int timeLeft = right - textWidth(regular14, printTime);
    drawTextAt(regular14, timeLeft, l.titleTop, printTime);
    drawTextAt(regular14, timeLeft - s9 - textWidth(regular14, printDate), l.titleTop, printDate);

    // Period on the left, one blank of s9 between the parts.
    int x = l.mx;
    const auto periodPart = [&](const QFont& font, const QString& text) {
        drawTextAt(font, x, l.periodTop, text);
        x += textWidth(font, text) + s9;
    };
    periodPart(regular9, QStringLiteral("Berichtszeitraum:"));
    periodPart(bold9, startText);
    periodPart(regular9, QStringLiteral("bis"));
    periodPart(bold9, endText);

    // "Seite n von N" ends at the right margin; the number's slot is as wide as N.
    const QString total = QString::number(l.pageCount);
    const int totalLeft = right - textWidth(bold9, total);
    const int ofLeft = totalLeft - s9 - textWidth(regular9, QStringLiteral("von"));
    const int numberLeft = ofLeft - s9 - textWidth(bold9, total);
    const int pageLeft = numberLeft - s9 - textWidth(regular9, QStringLiteral("Seite"));
    drawTextAt(regular9, pageLeft, l.periodTop, QStringLiteral("Seite"));
    drawTextAt(bold9, numberLeft, l.periodTop, QString::number(page));
    drawTextAt(regular9, ofLeft, l.periodTop, QStringLiteral("von"));
    drawTextAt(bold9, totalLeft, l.periodTop, total);
}

void TAccessHistoryPrinterHandler::drawBorders(int top, int bottom)
{
    // Draws every vertical line and the top edge; the bottom edge comes from the next row or from
    // the closing line in drawTableRows.
    for (const int x : layout.borders)
        canvas->drawLine(x, top, x, bottom);
    canvas->drawLine(layout.borders.front(), top, layout.borders.back(), top);
}

void TAccessHistoryPrinterHandler::drawTableHeader()
{
    const TPageLayout& l = layout;
    const int left = l.borders.front();
    // The band is filled before the text and lines are drawn, so it does not cover them.
    canvas->fillRect(QRect(left, l.headerTop, l.borders.back() - left, l.pitch), windowsColor(headerBandColor));
    for (int column = 0; column < columnCount; ++column)
        drawTextAt(bold9, l.borders[std::size_t(column)] + s9, l.headerTop + l.textOffset,
                   QString::fromUtf16(headings[column]));
    drawBorders(l.headerTop, l.firstRowTop);
}

int TAccessHistoryPrinterHandler::drawTableRows(const QStringList& lines, int lineIndex)
{
    const TPageLayout& l = layout;
    const int left = l.borders.front();
    // On the last page this is only the remaining lines, and it can be 0 when there are no lines
    // at all.
    const int rows = std::min(l.rowsPerPage, int(lines.size()) - lineIndex);
    for (int e = 0; e < rows; ++e) {
        const QString& line = lines[lineIndex + e];
        const int top = l.firstRowTop + e * l.pitch;
        // A line counts as a failed logon only while highlighting is on and the line ends with
        // '+'.
        const bool failed = highlightFailed && line.endsWith(u'+');
        canvas->fillRect(QRect(left, top, l.borders.back() - left, l.pitch),
                         windowsColor(failed ? failedRowColor : rowColor));
        const QStringList items = lineItems(line);
        const int textTop = top + l.textOffset;
        // The id ends at the right edge of its column's text.
        drawTextAt(regular9, left + s9 + widths[0] - textWidth(regular9, items[0]), textTop, items[0]);
        for (int column = 1; column < columnCount; ++column)
            drawTextAt(regular9, l.borders[std::size_t(column)] + s9, textTop, items[column]);
        drawBorders(top, top + l.pitch);
    }
    const int bottom = l.firstRowTop + rows * l.pitch;
    // Closes the table under the last row drawn on this page.
    canvas->drawLine(left, bottom, l.borders.back(), bottom);
    // The index of the first line for the next page; printAccessReport stops once it reaches the
    // number of lines.
    return lineIndex + rows;
}
