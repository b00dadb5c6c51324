// Draws the process-flow picture of the configuration window from its text description and
// writes it as PNG:
//   make-process-flow <description> <picture>
// The steps of a run stand in two rows, the first left to right, the second back, joined by
// arrows; the steps that the page's options switch on are drawn dashed. A text that does not
// fit its place fails the build rather than being cut in the window.
#include "tools/PictureGeneratorMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Layout in pixels: boxes are boxHeight tall, with columnGap between columns and rowGap between
// the two rows.
constexpr int margin = 4;
constexpr int columnGap = 18;
constexpr int boxHeight = 44;
constexpr int rowGap = 34;
constexpr int textPadding = 3;
constexpr int arrowHead = 5;
const QColor lineColour(0x1c, 0x5a, 0x8c);
const QColor fixedFill(0xdd, 0xe9, 0xf5);
const QColor optionFill(Qt::white);
const QColor textColour(0x20, 0x28, 0x30);

// option is true for "option" entries, which are drawn dashed on white. Lines come from the value
// split at '|'.
struct TStep
{
    bool option = false;
    QStringList lines;
};

// from and to are step numbers counted from 1.
struct TLoop
{
    int from = 0;
    int to = 0;
    QString text;
};

// Steps stand in the order their entries appear in the description.
struct TFlow
{
    QSize size;
    int columns = 0;
    std::vector<TStep> steps;
    std::vector<TLoop> loops;
    QString legend;
};

bool fail(const QString& text)
{
    std::fprintf(stderr, "make-process-flow: %s\n", qPrintable(text));
    return false;
}

QFont pictureFont(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    return font;
}

// "A B text": two step numbers and the rest of the line.
bool readLoop(const QString& value, int stepCount, TLoop& loop)
{
    // "5 2 try again" gives from 5, to 2 and the text "try again"; runs of spaces collapse. A
    // non-number becomes 0, which fails the range check.
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return false;
    loop = {parts[0].toInt(), parts[1].toInt(), parts.mid(2).join(QLatin1Char(' '))};
    return loop.from >= 1 && loop.from <= stepCount && loop.to >= 1 && loop.to <= stepCount;
}

bool readEntry(const QString& key, const QString& value, TFlow& flow)
{
    if (key == QLatin1String("size")) {
        const QStringList numbers = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Exactly two numbers are needed; anything else leaves an empty size, and the entry fails.
        flow.size = numbers.size() == 2 ? QSize(numbers[0].toInt(), numbers[1].toInt()) : QSize();
        return !flow.size.isEmpty();
    }
    if (key == QLatin1String("columns"))
        return (flow.columns = value.toInt()) > 0;
    if (key == QLatin1String("fixed") || key == QLatin1String("option")) {
        flow.steps.push_back({key == QLatin1String("option"), value.split(QLatin1Char('|'))});
        return true;
    }
    if (key == QLatin1String("loop")) {
        flow.loops.emplace_back();
        // stepCount is the number of steps read so far, so a loop line must come after both steps
        // it names. The loop is appended before it is checked, but a failure ends the whole run
        // anyway.
        return readLoop(value, int(flow.steps.size()), flow.loops.back());
    }
    if (key == QLatin1String("legend")) {
        flow.legend = value;
        return true;
    }
    // An unknown key is reported as not understood, with its line number.
    return false;
}

bool readDescription(const QString& path, TFlow& flow)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !readEntry(line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), flow))
            return fail(QStringLiteral("%1:%2: not understood").arg(path).arg(number));
    }
    if (flow.size.isEmpty() || flow.columns == 0 || flow.steps.empty())
        return fail(QStringLiteral("%1: size, columns and steps are needed").arg(path));
    // Three columns hold at most six steps.
    if (int(flow.steps.size()) > 2 * flow.columns)
        return fail(QStringLiteral("%1: more steps than two rows hold").arg(path));
    return true;
}

// Where step `index` (from 0) stands: the second row runs back from the last column.
QRect boxOf(const TFlow& flow, int index)
{
    // With width 400 and 3 columns: (400 - 8 - 36) / 3 = 118. Integer division leaves any rest
    // unused at the right.
    const int width = (flow.size.width() - 2 * margin - (flow.columns - 1) * columnGap) / flow.columns;
    const int row = index / flow.columns;
    // With 3 columns, index 3 stands in column 2, below index 2, and index 4 in column 1, so the
    // second row turns back under the last box.
    const int column = row == 0 ? index : 2 * flow.columns - 1 - index;
    return {margin + column * (width + columnGap), margin + row * (boxHeight + rowGap), width, boxHeight};
}

QRect legendBox(const TFlow& flow)
{
    // Below the second row: 4 + 88 + 34 + 12 = 138, with a height of 16.
    const int top = margin + 2 * boxHeight + rowGap + 12;
    return {margin, top, flow.size.width() - 2 * margin, 16};
}

// The loop's text stands in the gap between the rows, right of its arrow.
QRect loopTextBox(const TFlow& flow, const TLoop& loop)
{
    const QRect to = boxOf(flow, loop.to - 1);
    // Starts 5 px right of the target box's centre, just below it, and reaches the right margin.
    // bottom() is the last pixel row, so bottom() + 1 is the first row below the box.
    return {to.center().x() + 5, to.bottom() + 1, flow.size.width() - margin - to.center().x() - 5, rowGap};
}

// The line count times the font height must fit the room's height, and each line's advance must
// fit its width.
bool fits(const QFont& font, const QStringList& lines, const QRect& room)
{
    const QFontMetrics metrics(font);
    if (int(lines.size()) * metrics.height() > room.height())
        return false;
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > room.width())
            return false;
    return true;
}

bool checkPlaces(const TFlow& flow)
{
    for (int index = 0; index < int(flow.steps.size()); ++index)
        if (!fits(pictureFont(11), flow.steps[index].lines,
                  boxOf(flow, index).adjusted(textPadding, textPadding, -textPadding, -textPadding)))
            return fail(QStringLiteral("step %1 does not fit its box").arg(index + 1));
    for (const TLoop& loop : flow.loops) {
        const QRect from = boxOf(flow, loop.from - 1);
        const QRect to = boxOf(flow, loop.to - 1);
        // Two kinds of loop pass: a second-row box to the box directly above it, which has the
        // same x and a smaller y, such as 5 to 2 with three columns. Any other pair fails.
        if (from.x() != to.x() || from.y() <= to.y())
            return fail(QStringLiteral("the loop from %1 must go up to the step above it").arg(loop.from));
        if (!fits(pictureFont(10), {loop.text}, loopTextBox(flow, loop)))
            return fail(QStringLiteral("the loop's text does not fit"));
    }
    // The legend's last pixel row must lie inside the picture.
    if (legendBox(flow).bottom() >= flow.size.height() ||
        !fits(pictureFont(10), {flow.legend}, legendBox(flow)))
        return fail(QStringLiteral("the legend does not fit"));
    return true;
}

void drawArrow(QPainter& painter, QPointF from, QPointF to, Qt::PenStyle style)
{
    painter.setPen(QPen(lineColour, 1.5, style));
    painter.drawLine(from, to);
    // Unit vector along the arrow. The head is a triangle with its tip at `to`, 8 px back
    // (arrowHead times 1.6) and 5 px to each side.
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF across(-direction.y(), direction.x());
    QPainterPath head(to);
    head.lineTo(to - direction * arrowHead * 1.6 + across * arrowHead);
    head.lineTo(to - direction * arrowHead * 1.6 - across * arrowHead);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(lineColour);
    painter.drawPath(head);
}

void drawStep(QPainter& painter, const TStep& step, const QRect& box)
{
    painter.setPen(QPen(lineColour, 1.5, step.option ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(step.option ? optionFill : fixedFill);
    // Inset by half the 1.5 px pen, so the stroke stays inside the box that checkPlaces measured.
    painter.drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    painter.setPen(textColour);
    painter.setFont(pictureFont(11));
    painter.drawText(box, Qt::AlignCenter, step.lines.join(QLatin1Char('\n')));
}

// From one step to the next: along the row, or down where the rows turn.
void drawStepArrow(QPainter& painter, const QRect& from, const QRect& to)
{
    // Boxes differ in y only where the rows turn, and there the next box stands directly below.
    // Each arrow starts 2 px outside its box and ends 1 px short of the next.
    if (from.y() != to.y())
        drawArrow(painter, QPointF(from.center().x(), from.bottom() + 2),
                  QPointF(to.center().x(), to.top() - 1), Qt::SolidLine);
    else if (from.x() < to.x())
        drawArrow(painter, QPointF(from.right() + 2, from.center().y()),
                  QPointF(to.left() - 1, to.center().y()), Qt::SolidLine);
    else
        drawArrow(painter, QPointF(from.left() - 2, from.center().y()),
                  QPointF(to.right() + 1, to.center().y()), Qt::SolidLine);
}

QImage drawFlow(const TFlow& flow)
{
    // A transparent background, so the picture takes the window's own background.
    QImage image(flow.size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int index = 0; index < int(flow.steps.size()); ++index) {
        drawStep(painter, flow.steps[index], boxOf(flow, index));
        if (index > 0)
            drawStepArrow(painter, boxOf(flow, index - 1), boxOf(flow, index));
    }
    for (const TLoop& loop : flow.loops) {
        const QRect from = boxOf(flow, loop.from - 1);
        const QRect to = boxOf(flow, loop.to - 1);
        // Dashed and pointing up, from the top of the loop's start box to the bottom of its target
        // box.
        drawArrow(painter, QPointF(from.center().x(), from.top() - 2),
                  QPointF(to.center().x(), to.bottom() + 1), Qt::DashLine);
        painter.setPen(textColour);
        painter.setFont(pictureFont(10));
        painter.drawText(loopTextBox(flow, loop), Qt::AlignLeft | Qt::AlignVCenter, loop.text);
    }
    painter.setPen(textColour);
    painter.setFont(pictureFont(10));
    painter.drawText(legendBox(flow), Qt::AlignLeft | Qt::AlignVCenter, flow.legend);
    return image;
}

bool generate(const QString& description, const QString& picture)
{
    TFlow flow;
    if (!readDescription(description, flow) || !checkPlaces(flow))
        return false;
    // Creates the picture's folder first, so the PNG can be written into a new build folder.
    if (!QDir().mkpath(QFileInfo(picture).path()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(picture));
    if (!drawFlow(flow).save(picture, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(picture));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runPictureGenerator(argc, argv, "make-process-flow <description> <picture>", generate);
}
