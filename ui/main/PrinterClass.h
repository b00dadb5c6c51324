#pragma once

#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <QString>
#include <QStringList>

// The program's one printer as its windows use it: the print dialog chooses its settings,
// a job draws its pages on the canvas in the printer's device pixels (origin at the top
// left of the printable area), and a job ends before the next one begins.
//
// It is a seam: the program prints on the system's printer, tests on PDF files that they
// read back.  Every window prints through printer(), never on a QPrinter of its own.
class TPrinter
{
public:
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // What the print dialog edits and a window sets before a job (the orientation, say).
    QPrinter& settings() { return device; }

    // False, with an error box, when no job could be started; nothing is drawn then.
    bool beginDoc(const QString& title);
    QPainter& canvas() { return painter; }
    bool newPage();
    // Sends the job; nothing happens without one.
    void endDoc();
    bool isPrinting() const { return painter.isActive(); }

    // Dots per inch across and down.
    int xDpi() const;
    int yDpi() const;
    // The printable area of a page in device pixels.
    QRect pageRect() const;

protected:
    TPrinter();
    // Where the pages of the job about to begin go.
    virtual void prepareJob(QPrinter& target) = 0;

private:
    QPrinter device;
    QPainter painter;
};

// The printer in use: the system's, unless another was installed (nullptr restores it).
TPrinter& printer();
void installPrinter(TPrinter* replacement);

// Prints text lines as they are, one printed line each, top to bottom in the font, with a
// new page when one is full; a line wider than the page is cut off.  False when the job
// could not start.
bool printTextLines(TPrinter& target, const QString& title, const QStringList& lines, const QFont& font);
