#include "ui/main/PrinterClass.h"

#include "platform/MessageBoxes.h"

#include <QFontMetrics>
#include <QPageLayout>

namespace {

// The default printer of the system, with the settings of its last print dialog.
class TSystemPrinter : public TPrinter
{
protected:
    void prepareJob(QPrinter&) override {}
};

TPrinter* installed = nullptr;

} // namespace

TPrinter::TPrinter() : device(QPrinter::HighResolution) {}

TPrinter::~TPrinter()
{
    endDoc();
}

bool TPrinter::beginDoc(const QString& title)
{
    endDoc();
    prepareJob(device);
    device.setDocName(title);
    if (painter.begin(&device))
        return true;
    showError(messageLines({QStringLiteral("Der Druckauftrag konnte nicht gestartet werden."),
                            QStringLiteral("Bitte prüfen Sie den gewählten Drucker.")}));
    return false;
}

bool TPrinter::newPage()
{
    return isPrinting() && device.newPage();
}

void TPrinter::endDoc()
{
    if (painter.isActive())
        painter.end();
}

int TPrinter::xDpi() const
{
    return device.logicalDpiX();
}

int TPrinter::yDpi() const
{
    return device.logicalDpiY();
}

QRect TPrinter::pageRect() const
{
    const QRect paintRect = device.pageLayout().paintRectPixels(device.resolution());
    return {QPoint(0, 0), paintRect.size()};
}

TPrinter& printer()
{
    // Made at the first print, since a QPrinter wants the application, and kept to the
    // end of the process: it must not outlive the application's print support at exit.
    static TSystemPrinter* const systemPrinter = new TSystemPrinter;
    return installed ? *installed : *systemPrinter;
}

void installPrinter(TPrinter* replacement)
{
    installed = replacement;
}

bool printTextLines(TPrinter& target, const QString& title, const QStringList& lines, const QFont& font)
{
    if (!target.beginDoc(title))
        return false;
    QPainter& canvas = target.canvas();
    canvas.setFont(font);
    const QFontMetrics metrics(font, &target.settings());
    const QRect page = target.pageRect();
    int top = 0;
    for (const QString& line : lines) {
        if (top > 0 && top + metrics.height() > page.height()) {
            target.newPage();
            top = 0;
        }
        canvas.drawText(0, top + metrics.ascent(), line);
        top += metrics.lineSpacing();
    }
    target.endDoc();
    return true;
}
