/*
 * Draws one printed report page of a stored run onto a QPainter inside a given rectangle, from the
 * lines, product, configuration and samples of a TRunReportData. draw() must compute the layout
 * first: every position derives from the regular font's line height u, the width s of "H" and the
 * page rectangle. These positions are held in members that all drawing methods share.
 * layoutEventLines decides how many error rows there are, and that count moves every row below
 * them. After the frame, run, product and limits sections, the graph's three axes are scaled from
 * the samples and the curves drawn. The painter and data are held by reference and must outlive
 * the page.
 */
#include "ui/evaluation/RunReportPageClass.h"

#include "platform/DayCountDateTime.h"
#include "ui/evaluation/AxisLabelSpacing.h"
#include "ui/main/InformationWindow.h"
#include "ui/main/WindowsColors.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

using Line = TRunReportData::Line;

const QString runLabel = QStringLiteral("Protokoll der Zentrifugation vom");
const QString staffLabel = QStringLiteral("Bedienungspersonal");
const QString productCodeLabel = QStringLiteral("Produktcode");
const QString samplesLabel = QStringLiteral("Verarbeitete Proben");
const QString errorsLabel = QStringLiteral("Fehlermeldungen");
const QString productTitle = QStringLiteral("Produktionsvorschrift für Produktcode");
const QString limitsTitle = QStringLiteral("Definierte Toleranzgrenzen für Produktcode");
const QString temperatureInPeriod = QStringLiteral("Zulässige Temperaturabweichung in diesem Zeitraum");
// Row n pairs with the upper limit at line firstUpperLimit + n and the lower limit at
// firstLowerLimit + n; the second and last rows share one label.
const std::array<QString, 8> limitLabels{
    QStringLiteral("Maximale Zeit zwischen Deckel schließen und Start"),
    temperatureInPeriod,
    QStringLiteral("Zulässige Drehzahlabweichung bei Beschleunigung"),
    QStringLiteral("Zulässige Drehzahlabweichung bei Endrehzahl"),
    QStringLiteral("Zulässige Drehzahlabweichung bei Bremsphase"),
    QStringLiteral("Zulässige Temperaturabweichung bei Zentrifugation"),
    QStringLiteral("Maximale Zeit zwischen Stop und Öffnen des Deckels"),
    temperatureInPeriod,
};
// The limit rows that have no lower limit: the two phase times.
constexpr std::array<bool, 8> hasLowerLimit{false, true, true, true, true, true, false, true};

const QColor temperatureColour = windowsColor(0x03036D);
const QColor speedColour = windowsColor(0x6D4203);
constexpr int curveWidth = 12;

QFont reportFont(int pointSize, bool isBold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(pointSize);
    font.setBold(isBold);
    return font;
}

int nearest(double value)
{
    return int(roundHalfEven(value));
}

QString axisTime(int seconds)
{
    // Same layout as formatSecondsAsTime, for example 90 gives "00:01:30".
    return QString::asprintf("%2.2d:%2.2d:%2.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace

TRunReportPage::TRunReportPage(QPainter& canvas, const QRect& page, const TRunReportData& data)
    : canvas(canvas),
      page(page),
      data(data),
      regular(reportFont(9)),
      bold(reportFont(9, true)),
      title(reportFont(11)),
      footer(reportFont(7))
{
}

void TRunReportPage::draw()
{
    canvas.setPen(QPen(Qt::black, 1));
    // Must run before any drawing, since every position and size below comes from it.
    computePageLayout();
    drawPageFrame();
    drawRunSection();
    drawProductSection();
    drawLimitsSection();
    // Without samples a note takes the graph's place, and the scale steps are skipped, which read
    // the first and last sample.
    if (data.getSamples().empty()) {
        drawNoActualValuesNote();
        return;
    }
    // A page too short for the rows above leaves no room for a graph.
    if (gh <= 0)
        return;
    scaleTimeAxis();
    scaleSpeedAxis();
    scaleTemperatureAxis();
    drawGraphAxes();
    drawGraphCurves();
}

int TRunReportPage::width(const QFont& font, const QString& text) const
{
    // Metrics are taken on the painter's device, so widths match the printer's resolution rather
    // than the screen's.
    return QFontMetrics(font, canvas.device()).horizontalAdvance(text);
}

int TRunReportPage::widest(const QStringList& texts) const
{
    int most = 0;
    for (const QString& text : texts)
        most = std::max(most, width(regular, text));
    return most;
}

void TRunReportPage::textOut(const QFont& font, int x, int y, const QString& text)
{
    canvas.setFont(font);
    // y is the top of the text; adding the ascent turns it into the baseline drawText expects.
    canvas.drawText(x, y + QFontMetrics(font, canvas.device()).ascent(), text);
}

void TRunReportPage::textOutWithin(const QFont& font, int x, int y, int right, const QString& text)
{
    const QFontMetrics metrics(font, canvas.device());
    // Text wider than the room from x to right is cut with an ellipsis at its end; a right at or
    // left of x leaves zero room.
    textOut(font, x, y, metrics.elidedText(text, Qt::ElideRight, std::max(0, right - x)));
}

void TRunReportPage::labelledValue(const QString& label, int valueX, int y, const QString& value)
{
    textOut(regular, x0, y, label);
    textOut(bold, valueX, y, value);
}

QString TRunReportPage::codeWithText(int codeLine, int textLine) const
{
    // For example, lines "123" and "Plasma" give "123  [Plasma]".
    return data.line(codeLine) + QStringLiteral("  [") + data.line(textLine) + u']';
}

void TRunReportPage::computePageLayout()
{
    const QFontMetrics metrics(regular, canvas.device());
    // u, the line height, and s, the width of "H", are the vertical and horizontal units of the
    // whole layout.
    u = metrics.height();
    s = metrics.horizontalAdvance(u'H');
    // Margins are 3.5% of the page width and 2.75% of its height; W and H are the size of the
    // frame inside them.
    mx = int(page.width() * 0.035);
    my = int(page.height() * 0.0275);
    W = page.width() - 2 * mx;
    H = page.height() - 2 * my;
    x0 = mx + s;
    // Row pitches as multiples of the line height: with u = 40 they are 108, 84, 72, 60 and 48.
    p27 = int(u * 2.7);
    p21 = int(u * 2.1);
    p18 = int(u * 1.8);
    p15 = int(u * 1.5);
    p12 = int(u * 1.2);
    // lh is the side of the square logo box; the title starts lw + s right of x0.
    lh = int(p15 * 11 / 12.0);
    lw = int(lh * 6.593220339);
    // The graph takes 80% of the frame width, centred; major ticks are 1.42% of that width and
    // minor ticks half as long.
    gw = int(W * 0.8);
    gx = mx + (W - gw) / 2;
    tl = int(gw * 0.0142);
    minorTick = tl / 2;

    // xV is the value column, just past the widest run-section label; q splits the room right of
    // it into four columns.
    xV = x0 + widest({staffLabel, productCodeLabel, samplesLabel, errorsLabel}) + s;
    q = (mx + W - xV) / 4;
    // Runs before the rows are placed, because it sizes errorRows.
    layoutEventLines();

    yT = my + p12 / 4;
    runRow = yT + p21;
    staffRow = runRow + p15;
    productCodeRow = staffRow + p15;
    int y = productCodeRow;
    // Each group stacks a barcode, a result and a finding row; four bags share a group's rows side
    // by side.
    for (TSampleGroup& group : groups) {
        group.barcodeRow = y + p15;
        group.resultRow = group.barcodeRow + p12;
        group.findingRow = group.resultRow + p12;
        y = group.findingRow;
    }
    for (std::size_t row = 0; row < errorRows.size(); ++row)
        errorRows[row] = y + p15 + int(row) * p12;
    // errorRows has at least three entries, so back() always exists.
    runResultRow = errorRows.back() + p15;
    yZ = runResultRow + p12;
    yP = yZ + p21;
    productRows = {yP + p18, yP + p18 + p12, yP + p18 + 2 * p12, yP + p18 + 3 * p12};
    yG = productRows[3] + p21;
    // The first row sits p18 below the limits title; the wider p15 gaps before rows 2 and 6
    // separate the three phases.
    const std::array<int, 8> limitPitches{p18, p12, p15, p12, p12, p12, p15, p12};
    y = yG;
    for (std::size_t row = 0; row < limitRows.size(); ++row)
        y = limitRows[row] = y + limitPitches[row];
    // The footer text's top is one line above the frame's bottom. The graph begins p27 below the
    // last limit row and ends p27 above the footer, so gh is zero or less when the rows above fill
    // the page.
    yF = my + H - u;
    gy = limitRows[7] + p27;
    gh = yF - limitRows[7] - 2 * p27;

    // Three product columns of width t; each value starts past the widest label of its own column.
    t = (mx + W - x0) / 3;
    productColumns = {x0, x0 + t, x0 + 2 * t};
    productValues = {
        x0 + widest({QStringLiteral("Rotorname"), QStringLiteral("Bechername"), QStringLiteral("Gerätetyp"),
                     QStringLiteral("Emulation")}) + s,
        productColumns[1] + widest({QStringLiteral("Beschleunigungskurve"), QStringLiteral("Bremskurve"),
                                    QStringLiteral("Anlaufverzögerung"), QStringLiteral("Bremsabschaltdrehzahl")}) + s,
        productColumns[2] + widest({QStringLiteral("Enddrehzahl"), QStringLiteral("Laufzeit"),
                                    QStringLiteral("Temperatur"), QStringLiteral("Delta-Temperatur"),
                                    QStringLiteral("RZB-Wert"), QStringLiteral("ACE-Wert")}) + s,
    };
    productTitleValue = x0 + width(regular, productTitle) + s;
    limitsTitleValue = x0 + width(regular, limitsTitle) + s;
    upperLimitX = x0 + widest(QStringList(limitLabels.begin(), limitLabels.end())) + s;
    // The lower limits start two spaces past the widest upper-limit text actually printed.
    lowerLimitX = upperLimitX + widest(data.reportLines().mid(Line::firstUpperLimit, 8)) + 2 * s;
}

void TRunReportPage::drawPageFrame()
{
    canvas.drawRect(mx, my, W, H);
    // Separators under the header, under the second finding row, under the product table, under
    // the limits, and just above the footer.
    for (const int y : {yT + p15, yZ + p15, productRows[3] + p15, limitRows[7] + p15, yF - p15 / 5})
        canvas.drawLine(mx, y, mx + W, y);
    // The logo keeps its proportions inside the logo's box.
    const int yL = my + (yT + p15 - my - lh) / 2;
    canvas.drawPixmap(QRect(x0, yL, lh, lh), TWndInformation::BmpKestrovaLogo(lh));
    textOut(title, x0 + lw + s, yT, QStringLiteral("Quorlane Protokoll"));
    // The time is right-aligned in the header, and the date stands to its left.
    const int timeX = mx + W - width(title, data.line(Line::printTime)) - s;
    textOut(title, timeX, yT, data.line(Line::printTime));
    textOut(title, timeX - width(title, data.line(Line::printDate)) - s, yT, data.line(Line::printDate));
    textOut(footer, x0, yF, QStringLiteral("Gedruckt mit Softwareversion") + u' ' + QStringLiteral("V2.10.2"));
    // The printed-by line is right-aligned in the footer.
    textOut(footer, mx + W - width(footer, data.line(Line::printedBy)) - s, yF, data.line(Line::printedBy));
}

void TRunReportPage::drawRunSection()
{
    // The run row is a chain: each part starts after the one before, as wide as its own
    // font draws it.
    int x = x0;
    const auto chain = [&](const QFont& font, const QString& text) {
        textOut(font, x, runRow, text);
        x += width(font, text) + s;
    };
    chain(regular, runLabel);
    chain(bold, data.line(Line::processStartDate));
    chain(regular, QStringLiteral("um"));
    chain(bold, data.line(Line::processStartTime));
    chain(regular, QStringLiteral("mit Gerät"));
    chain(bold, data.line(Line::instrument));

    // Shows the loading user and then the unloading user, each as barcode with the name in
    // brackets.
    labelledValue(staffLabel, xV, staffRow,
                  codeWithText(Line::loadUserBarcode, Line::loadUserName) + QStringLiteral(" / ") +
                      codeWithText(Line::unloadUserBarcode, Line::unloadUserName));
    labelledValue(productCodeLabel, xV, productCodeRow, codeWithText(Line::productBarcode, Line::productDescription));
    drawSampleRows();
    drawEventRows();
    labelledValue(QStringLiteral("Laufbefund"), xV, runResultRow,
                  codeWithText(Line::runResultBarcode, Line::runResultDescription));
    const QString finding = codeWithText(Line::runFindingBarcode, Line::runFindingDescription);
    labelledValue(QStringLiteral("Zweitbefund"), xV, yZ, finding);
    const QString& creator = data.line(Line::runFindingCreator);
    // The creator line is empty when the run has no finding record, and then nothing follows the
    // finding.
    if (!creator.isEmpty()) {
        const int byX = xV + width(bold, finding) + s;
        const QString by = QStringLiteral("zugewiesen von");
        textOut(regular, byX, yZ, by);
        textOut(bold, byX + width(regular, by) + s, yZ, creator);
    }
}

void TRunReportPage::drawSampleRows()
{
    const TSampleGroup& first = groups[0];
    // The labels stand only on the first group's rows; the later groups continue the same three
    // rows.
    textOut(regular, x0, first.barcodeRow, samplesLabel);
    textOut(regular, x0, first.resultRow, QStringLiteral("Probenbefund"));
    textOut(regular, x0, first.findingRow, QStringLiteral("Zweitbefund"));
    for (int k = 0; k < TRunReportData::bagLines; ++k) {
        const TSampleGroup& group = groups[k / 4];
        // Bag k goes to group k / 4 and column k % 4: bag 5 lands in group 1 at xV + q.
        const int x = xV + (k % 4) * q;
        // A long barcode is cut short at the next column rather than run into it.
        const int right = x + q - s;
        textOutWithin(bold, x, group.barcodeRow, right, data.line(Line::firstBagBarcode + k));
        textOutWithin(bold, x, group.resultRow, right, data.line(Line::firstBagResult + k));
        textOutWithin(bold, x, group.findingRow, right, data.line(Line::firstBagFinding + k));
    }
    // The note goes in the left column of the last group's barcode row, which has no label of its
    // own.
    drawMoreNote(groups[3].barcodeRow, TRunReportData::bagLines, data.getBagCount());
}

// The paper protocol is the record that QA keeps, so an error or review line is never cut:
// the lines stand two to a row, a line too long for its half of the row takes the whole row,
// and one too long for the row goes on in the rows below, which move the rest of the page
// down.
void TRunReportPage::layoutEventLines()
{
    // A half spans two of the four q columns minus a space; whole runs from xV to the frame's
    // right edge minus a space.
    const int half = 2 * q - s;
    const int whole = mx + W - s - xV;
    eventPieces.clear();
    int row = 0;
    bool rightHalf = false;
    for (int i = 0; i < printedEventLines; ++i) {
        const QString& text = data.line(Line::firstEvent + i);
        // Event lines the data left unwritten hold a single space and are skipped.
        if (text.trimmed().isEmpty())
            continue;
        // Short lines alternate left and right, and the row advances only after a right half:
        // three short lines fill row 0 twice and row 1 once.
        if (width(bold, text) <= half) {
            eventPieces.push_back({row, xV + (rightHalf ? 2 * q : 0), text});
            row += rightHalf ? 1 : 0;
            rightHalf = !rightHalf;
            continue;
        }
        // A long line always starts on a fresh row, leaving any open right half empty.
        if (rightHalf) {
            ++row;
            rightHalf = false;
        }
        // Each wrapped piece takes a whole row of its own.
        for (const QString& piece : wrappedText(bold, text, whole))
            eventPieces.push_back({row++, xV, piece});
    }
    // A half-filled last row counts. At least three rows are kept so that errorRows[2], which
    // carries the overflow note, exists: the three-short-lines case above gives max(3, 2) = 3.
    errorRows.assign(std::size_t(std::max(3, row + (rightHalf ? 1 : 0))), 0);
}

QStringList TRunReportPage::wrappedText(const QFont& font, const QString& text, int room) const
{
    QStringList lines;
    QString line;
    // Greedy wrapping: words join a line until the next would pass room. A single word wider than
    // room stays alone on its line, and an empty text gives one empty line.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && width(font, longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    return lines << line;
}

void TRunReportPage::drawEventRows()
{
    // The label stands on the first error row.
    textOut(regular, x0, errorRows[0], errorsLabel);
    for (const TEventPiece& piece : eventPieces)
        textOutWithin(bold, piece.x, errorRows[std::size_t(piece.row)], mx + W - s, piece.text);
    // The overflow note goes in the label column of the third error row.
    drawMoreNote(errorRows[2], printedEventLines, data.getEventCount());
}

void TRunReportPage::drawMoreNote(int y, int shown, int all)
{
    // Draws nothing unless some events were left out: with 13 events and 10 shown it reads "(+3
    // weitere)".
    if (all > shown)
        textOutWithin(regular, x0, y, xV - s, QStringLiteral("(+%1 weitere)").arg(all - shown));
}

void TRunReportPage::drawProductSection()
{
    // The whole section, title included, is left out when either the product or its device
    // configuration is missing.
    if (!data.getProduct() || !data.getDeviceConfiguration())
        return;
    textOut(regular, x0, yP, productTitle);
    textOut(bold, productTitleValue, yP, codeWithText(Line::productBarcode, Line::productDescription));
    const int steps = data.getProduct()->getSettingsCount();
    // The table shows a single step only; any other step count, zero included, draws the
    // step-count message instead.
    if (steps == 1)
        drawProductTable();
    else
        textOut(regular, x0, productRows[0],
                QStringLiteral("Dieser Lauf wurde mit einem StepRun mit %1 Schritten ausgeführt!").arg(steps));
}

void TRunReportPage::drawProductCell(int labelX, int valueX, int y, const QString& label, const QString& value)
{
    textOut(regular, labelX, y, label);
    textOut(bold, valueX, y, value);
}

void TRunReportPage::drawProductTable()
{
    // steps == 1 was checked by the caller, so the first step exists.
    const TSettingsInformation& step = *data.getProduct()->getSettings(0);
    const TDeviceConfigInformation& configuration = *data.getDeviceConfiguration();
    const auto cell = [&](int column, int row, const QString& label, const QString& value) {
        drawProductCell(productColumns[column], productValues[column], productRows[row], label, value);
    };
    // Shows the data line when the step has the option on, and the given fallback text when it is
    // off.
    const auto lineIf = [&](bool active, int line, const QString& otherwise) {
        return active ? data.line(line) : otherwise;
    };
    const QString none = QStringLiteral("-");
    cell(0, 0, QStringLiteral("Gerätetyp"), data.line(Line::deviceTypeName));
    cell(0, 1, QStringLiteral("Emulation"), data.line(Line::emulationTypeName));
    cell(0, 2, QStringLiteral("Rotorname"), data.line(Line::rotorTypeName));
    cell(0, 3, QStringLiteral("Bechername"), data.line(Line::bucketTypeName));
    cell(1, 0, QStringLiteral("Beschleunigungskurve"),
         lineIf(step.isSlowStartActive(), Line::accelerationProfile, QStringLiteral("SlowStart deaktiviert")));
    cell(1, 1, QStringLiteral("Bremskurve"),
         lineIf(step.isSlowStopActive(), Line::decelerationProfile, QStringLiteral("SlowStop deaktiviert")));
    // Optional rows appear only when the device configuration has the feature; otherwise the cell
    // stays empty.
    if (configuration.hasRunDelay())
        cell(1, 2, QStringLiteral("Anlaufverzögerung"), lineIf(step.isDelayActive(), Line::delay, none));
    if (configuration.hasBrakeOff())
        cell(1, 3, QStringLiteral("Bremsabschaltdrehzahl"), lineIf(step.isBrakeOffActive(), Line::brakeOffSpeed, none));
    // The step's mode picks which of the two values is shown, the RCF value or the speed, and
    // below it the ACE value or the run time.
    if (step.isRcfValueActive())
        cell(2, 0, QStringLiteral("RZB-Wert"), data.line(Line::rcf));
    else
        cell(2, 0, QStringLiteral("Enddrehzahl"), data.line(Line::speed));
    if (step.isAceValueActive())
        cell(2, 1, QStringLiteral("ACE-Wert"), data.line(Line::aceValue));
    else
        cell(2, 1, QStringLiteral("Laufzeit"), data.line(Line::runTime));
    cell(2, 2, QStringLiteral("Temperatur"), data.line(Line::temperature));
    if (configuration.hasDeltaTemp())
        cell(2, 3, QStringLiteral("Delta-Temperatur"), lineIf(step.isDeltaTempActive(), Line::deltaTemperature, none));
}

void TRunReportPage::drawLimitsSection()
{
    // Drawn even without a product: its code then reads "-  [-]" and the limit values are blank.
    textOut(regular, x0, yG, limitsTitle);
    textOut(bold, limitsTitleValue, yG, codeWithText(Line::productBarcode, Line::productDescription));
    for (int row = 0; row < int(limitRows.size()); ++row) {
        textOut(regular, x0, limitRows[row], limitLabels[row]);
        textOut(bold, upperLimitX, limitRows[row], data.line(Line::firstUpperLimit + row));
        if (hasLowerLimit[row])
            textOut(bold, lowerLimitX, limitRows[row], data.line(Line::firstLowerLimit + row));
    }
}

void TRunReportPage::drawNoActualValuesNote()
{
    const QString note = QStringLiteral("Keine Istwerte für den Ausdruck vorhanden");
    // Centred horizontally in the frame and vertically between the last limit row and the footer.
    textOut(regular, mx + (W - width(regular, note)) / 2, limitRows[7] + (yF - limitRows[7]) / 2, note);
}

void TRunReportPage::scaleTimeAxis()
{
    // Sample times are in days, so 86400 converts them to seconds; the last sample gives the
    // longest time.
    timeAxis = TReportAxisScale::forTime(data.getSamples().back().time * 86400.0);
    pixelsPerSecond = double(gw) / timeAxis.upper;
}

void TRunReportPage::scaleSpeedAxis()
{
    std::optional<int> largest;
    for (const TReportSample& sample : data.getSamples())
        largest = std::max(largest.value_or(sample.speed), sample.speed);
    speedAxis = TReportAxisScale::forSpeed(largest);
    pixelsPerSpeed = double(gh) / speedAxis.upper;
}

void TRunReportPage::scaleTemperatureAxis()
{
    // The samples are not empty here, so both iterators point at real samples.
    const auto [lowest, highest] = std::minmax_element(
        data.getSamples().begin(), data.getSamples().end(),
        [](const TReportSample& a, const TReportSample& b) { return a.temperature < b.temperature; });
    temperatureAxis = TReportAxisScale::forTemperature(lowest->temperature, highest->temperature);
    pixelsPerDegree = double(gh) / temperatureAxis.span();
}

void TRunReportPage::drawGraphAxes()
{
    canvas.setPen(QPen(Qt::black, 1));
    drawTimeAxis();
    drawSpeedAxis();
    drawTemperatureAxis();
}

void TRunReportPage::drawTimeAxis()
{
    const int bottom = gy + gh;
    canvas.drawLine(gx, bottom, gx + gw, bottom);
    // Ticks span majors × minors steps, and every minors-th tick is long: 6 majors of 5 minors
    // give 31 ticks, 7 of them long.
    const int ticks = timeAxis.majors * timeAxis.minors;
    for (int k = 0; k <= ticks; ++k) {
        const int x = gx + int(double(gw) / ticks * k);
        canvas.drawLine(x, bottom, x, bottom + (k % timeAxis.minors == 0 ? tl : minorTick));
    }
    // Labels that the page's width would run into each other are left out, every so many.
    const int stride =
        axisLabelStride(double(gw) / timeAxis.majors, width(regular, axisTime(timeAxis.upper)), s);
    for (int c = 0; c <= timeAxis.majors; c += stride) {
        const QString label = axisTime(c * timeAxis.step());
        // Each label is centred under its major tick.
        const int centre = gx + nearest(double(c) * gw / timeAxis.majors);
        textOut(regular, centre - nearest(width(regular, label) / 2.0), bottom + tl, label);
    }
}

void TRunReportPage::drawVerticalTicks(int x, const TReportAxisScale& scale, int direction)
{
    const int ticks = scale.majors * scale.minors;
    for (int k = 0; k <= ticks; ++k) {
        // y counts up from the graph's bottom; direction -1 draws ticks left of the speed axis and
        // +1 right of the temperature axis.
        const int y = gy + gh - int(double(gh) / ticks * k);
        canvas.drawLine(x, y, x + direction * (k % scale.minors == 0 ? tl : minorTick), y);
    }
}

int TRunReportPage::axisLabelTop(int label, int majors) const
{
    // The label's top sits half a line above its tick, so its middle lines up with the tick; the
    // top label starts at gy - u / 2.
    return gy + gh - label * gh / majors - u / 2;
}

void TRunReportPage::drawSpeedAxis()
{
    canvas.drawLine(gx, gy, gx, gy + gh);
    drawVerticalTicks(gx, speedAxis, -1);
    for (int g = 0; g <= speedAxis.majors; ++g) {
        const QString label = QString::number(g * speedAxis.step());
        textOut(regular, gx - tl - s - width(regular, label), axisLabelTop(g, speedAxis.majors), label);
    }
    // The speed unit follows what the samples hold, RCF or rpm.
    textOut(regular, x0, gy + u, data.isRcf() ? QStringLiteral("xg") : QStringLiteral("Upm"));
}

void TRunReportPage::drawTemperatureAxis()
{
    const int right = gx + gw;
    canvas.drawLine(right, gy, right, gy + gh);
    drawVerticalTicks(right, temperatureAxis, 1);
    for (int m = 0; m <= temperatureAxis.majors; ++m) {
        textOut(regular, right + tl + s, axisLabelTop(m, temperatureAxis.majors),
                QString::number(temperatureAxis.lower + m * temperatureAxis.step()));
    }
    textOut(regular, right + tl + 4 * s, gy + u, QStringLiteral("°C"));
}

void TRunReportPage::drawGraphCurves()
{
    const std::vector<TReportSample>& samples = data.getSamples();
    // Converts a sample's time from days to seconds and then to pixels from the graph's left edge.
    const auto xOf = [&](const TReportSample& sample) { return gx + int(sample.time * 86400.0 * pixelsPerSecond); };
    const auto temperatureY = [&](const TReportSample& sample) {
        // Temperatures are measured from the axis's lower bound, so the lowest label sits on the
        // graph's bottom.
        return gy + gh - nearest((sample.temperature - temperatureAxis.lower) * pixelsPerDegree);
    };
    const auto speedY = [&](const TReportSample& sample) { return gy + gh - nearest(sample.speed * pixelsPerSpeed); };

    // Temperatures are steps: a value holds until the next sample.
    canvas.setPen(QPen(temperatureColour, curveWidth));
    // The curve starts at the left edge at the first sample's temperature.
    QPoint at(gx, temperatureY(samples.front()));
    int previousX = gx;
    for (const TReportSample& sample : samples) {
        const int x = xOf(sample);
        // A sample on the same pixel column as the last drawn point is skipped, so the first
        // sample, at time 0, only sets the starting level.
        if (x == previousX)
            continue;
        const QPoint level(x, at.y());
        const QPoint next(x, temperatureY(sample));
        canvas.drawLine(at, level);
        // A horizontal line at the old level to the new x, then a vertical line to the new level.
        canvas.drawLine(level, next);
        at = next;
        previousX = x;
    }

    canvas.setPen(QPen(speedColour, curveWidth));
    // The speed curve starts from zero at the left edge and joins samples with straight lines.
    at = QPoint(gx, gy + gh);
    previousX = gx;
    for (const TReportSample& sample : samples) {
        const int x = xOf(sample);
        if (x == previousX)
            continue;
        const QPoint next(x, speedY(sample));
        canvas.drawLine(at, next);
        at = next;
        previousX = x;
    }
    // Restores the thin black pen the other drawing uses.
    canvas.setPen(QPen(Qt::black, 1));
}
