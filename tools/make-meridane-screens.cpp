// Draws Meridane's screen pictures from their text description and writes each as JPEG:
//   make-meridane-screens <description> <folder>
// The description gives each picture's colours and German texts and the labels of its keys;
// the keys are drawn at the touch areas the program reacts to, so the two cannot part.
#include "tools/PictureGeneratorMain.h"
#include "virtual/meridane/JpegPictures.h"
#include "virtual/meridane/MeridaneScreensClass.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

using namespace Meridane;

namespace {

// One section of the description. The style defaults to "light", and keys maps an event number to
// the label drawn on that key.
struct TScreenText
{
    // coloursOf knows only "off" and "dark"; any other value, a misspelt one included, gets the
    // light colours.
    QString style = QStringLiteral("light");
    QString title;
    QStringList lines;
    QString user;
    // Filled from "key <event>" entries. A second entry for the same event replaces the first.
    QHash<int, QString> keys;
};

struct TColours
{
    QColor background;
    QColor header;
    QColor text;
    QColor key;
    QColor keyText;
};

// For "off", everything except the text is black and the text is grey, so the picture reads as a
// dark screen.
TColours coloursOf(const QString& style)
{
    if (style == QLatin1String("off"))
        return {Qt::black, Qt::black, QColor(0x50, 0x50, 0x50), Qt::black, Qt::black};
    if (style == QLatin1String("dark"))
        return {QColor(0x26, 0x2e, 0x38), QColor(0x10, 0x3a, 0x5c), QColor(0xe8, 0xee, 0xf4),
                QColor(0x2f, 0x86, 0xc8), Qt::white};
    return {QColor(0xf2, 0xf5, 0xf8), QColor(0x1c, 0x5a, 0x8c), QColor(0x20, 0x28, 0x30),
            QColor(0x2f, 0x86, 0xc8), Qt::white};
}

// Prints the message and returns false, so a caller can end with `return fail(...)`.
bool fail(const QString& text)
{
    std::fprintf(stderr, "make-meridane-screens: %s\n", qPrintable(text));
    return false;
}

// Sections "[name]" with "style", "title", "line", "user" and "key <event>" entries.
bool readDescription(const QString& path, QHash<QString, TScreenText>& screens)
{
    // The section pointer stays null until the first "[name]" header, so an entry before any
    // header fails as not understood. A repeated section name returns the same entry, and its
    // entries add to the earlier ones.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    TScreenText* current = nullptr;
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[main]" gives the name "main": the brackets are cut off by taking size minus two
            // characters from position one.
            current = &screens[line.mid(1, line.size() - 2)];
            continue;
        }
        // Only the first '=' splits the line, so a value may itself hold '='.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals < 0)
            return fail(QStringLiteral("%1:%2: not understood").arg(path).arg(number));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("style"))
            current->style = value;
        else if (key == QLatin1String("title"))
            current->title = value;
        else if (key == QLatin1String("line"))
            current->lines.append(value);
        else if (key == QLatin1String("user"))
            current->user = value;
        else if (key.startsWith(QLatin1String("key ")))
            current->keys.insert(key.mid(4).toInt(), value);
        else
            return fail(QStringLiteral("%1:%2: unknown entry %3").arg(path).arg(number).arg(key));
    }
    return true;
}

// Sizes in pixels rather than points keep the drawing the same on the offscreen platform, whatever
// its resolution.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The field is inset 10 px left and right and 3 px above and below, inside a band overlayHeight
// tall that starts at top. drawScreen passes userFieldTop and drawOverlay passes 0, so both
// pictures draw the field the same way.
void drawUserField(QPainter& painter, const TScreenText& text, const TColours& colours, int top)
{
    const QRect field(10, top + 3, pictureWidth - 20, overlayHeight - 6);
    painter.setPen(colours.text);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(field, 4, 4);
    painter.setFont(pixelFont(13));
    painter.drawText(field.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text.user);
}

bool drawScreen(const TScreenPicture& screen, const TScreenText& text, QImage& image)
{
    const TColours colours = coloursOf(text.style);
    image = QImage(pictureWidth, pictureHeight, QImage::Format_RGB32);
    image.fill(colours.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(0, 0, pictureWidth, 40, colours.header);
    // The "off" header is black, so the title takes the grey text colour there; every other style
    // gets a white title.
    painter.setPen(text.style == QLatin1String("off") ? colours.text : QColor(Qt::white));
    painter.setFont(pixelFont(15, true));
    painter.drawText(QRect(8, 0, pictureWidth - 16, 40), Qt::AlignCenter | Qt::TextWordWrap, text.title);
    if (!text.user.isEmpty())
        drawUserField(painter, text, colours, userFieldTop);
    painter.setPen(colours.text);
    painter.setFont(pixelFont(13));
    // The body lines are joined and wrapped into a 130 px high area starting at y 100. Text beyond
    // that area is cut without an error.
    painter.drawText(QRect(12, 100, pictureWidth - 24, 130),
                     Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap, text.lines.join(QLatin1Char('\n')));
    // Every touch area must have a label, or the whole run fails. A label for an event with no
    // touch area is ignored.
    for (const TTouchArea& area : screen.areas) {
        if (!text.keys.contains(area.event))
            return fail(
                QStringLiteral("%1: no label for the key of event %2").arg(screen.name).arg(area.event));
        // The area's edges are inclusive: left 10 and right 59 give a key 50 px wide.
        const QRect key(area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.key);
        painter.drawRoundedRect(key, 5, 5);
        painter.setPen(colours.keyText);
        // The label font is the key height minus 6, clamped to 8 to 14 px. A 30 px key gives 14,
        // and a 12 px key gives 8.
        painter.setFont(pixelFont(std::clamp(key.height() - 6, 8, 14), true));
        painter.drawText(key, Qt::AlignCenter, text.keys.value(area.event));
    }
    return true;
}

// A strip overlayHeight tall that holds only the user field, in the same colours and at the same
// place in the strip as drawScreen draws it at userFieldTop.
QImage drawOverlay(const TScreenText& text)
{
    const TColours colours = coloursOf(text.style);
    QImage image(pictureWidth, overlayHeight, QImage::Format_RGB32);
    image.fill(colours.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawUserField(painter, text, colours, 0);
    return image;
}

bool writePicture(const QString& folder, const QString& name, const QImage& image)
{
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".jpg"));
    // Quality 90. An empty encoding, a file that does not open and a short write are all failures.
    const QByteArray jpeg = encodeJpeg(image, 90);
    if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    return true;
}

// Each picture in screenPictures() and overlayPictures() must have a section, and sections not
// named there are ignored. The run stops at the first failure, and pictures already written stay
// in the folder.
bool generate(const QString& description, const QString& folder)
{
    QHash<QString, TScreenText> texts;
    if (!readDescription(description, texts))
        return false;
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));
    for (const TScreenPicture& screen : screenPictures()) {
        if (!texts.contains(screen.name))
            return fail(QStringLiteral("%1 is not described").arg(screen.name));
        QImage image;
        if (!drawScreen(screen, texts.value(screen.name), image) || !writePicture(folder, screen.name, image))
            return false;
    }
    for (const QString& name : overlayPictures()) {
        if (!texts.contains(name))
            return fail(QStringLiteral("%1 is not described").arg(name));
        if (!writePicture(folder, name, drawOverlay(texts.value(name))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runPictureGenerator(argc, argv, "make-meridane-screens <description> <folder>", generate);
}
