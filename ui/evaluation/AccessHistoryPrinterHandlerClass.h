#pragma once

#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

class QPainter;
class TPrinter;
class TRegistryHandler;

// Prints the access report: a landscape table of access-history lines over as many pages
// as they need, each page headed by the logo, the title, the moment of printing, the period
// and "Seite n von N".  Positions are the printer's device pixels.  Main thread only.
class TAccessHistoryPrinterHandler
{
public:
    // The registry handler gives the date and time formats.
    explicit TAccessHistoryPrinterHandler(const TRegistryHandler& registry, const TClock& clock = systemClock());

    void setReportStartDate(TDateTime date);
    void setReportEndDate(TDateTime date);
    void setHighlightFailedLogons(bool highlight) { highlightFailed = highlight; }

    // Prints the lines on the program's printer; at least one page.  False when the job
    // could not start.
    bool printAccessReport(const QStringList& lines);

    // Of the last report.
    int rowsPerPage() const { return layout.rowsPerPage; }
    int pageCount() const { return layout.pageCount; }

private:
    static constexpr int columnCount = 5;

    struct TPageLayout
    {
        int mx = 0, my = 0, width = 0;
        int titleTop = 0, periodTop = 0, headerTop = 0, firstRowTop = 0;
        int pitch = 0, textOffset = 0;
        int rowsPerPage = 1;
        int pageCount = 1;
        QRect logo;
        std::array<int, columnCount + 1> borders{};
    };

    void measureFonts();
    void measureColumnWidths(const QStringList& lines);
    void computePageLayout(int lineCount);
    void drawPageHeader(int page);
    void drawTableHeader();
    int drawTableRows(const QStringList& lines, int lineIndex);
    void drawBorders(int top, int bottom);
    int textWidth(const QFont& font, const QString& text) const;
    void drawTextAt(const QFont& font, int x, int top, const QString& text);

    const TRegistryHandler& registry;
    const TClock& clock;
    QString startText;
    QString endText;
    bool highlightFailed = false;
    QString printDate;
    QString printTime;

    TPrinter* target = nullptr;
    QPainter* canvas = nullptr;
    QFont regular9, bold9, regular14;
    int u9 = 0, s9 = 0, u14 = 0, s14 = 0;
    std::array<int, columnCount> widths{};
    TPageLayout layout;
};

// Created with the other program objects; it stays until the process ends.
extern TAccessHistoryPrinterHandler* AccessHistoryPrinterHandler;
