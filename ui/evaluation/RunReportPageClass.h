#pragma once

#include "ui/evaluation/ReportAxisScaleClass.h"
#include "ui/evaluation/RunReportDataClass.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The one portrait page of a run report, drawn on a canvas in device pixels: every
// position is computed from the page size and the metrics of the report's font, so the
// page looks the same on any printer resolution.
class TRunReportPage
{
public:
    // The canvas paints with the top left of the page at (0, 0).
    TRunReportPage(QPainter& canvas, const QRect& page, const TRunReportData& data);

    // The whole page: layout, frame, sections and graph (or the note that there is none).
    void draw();

    void computePageLayout();
    void drawPageFrame();
    void drawRunSection();
    void drawProductSection();
    void drawLimitsSection();
    void drawNoActualValuesNote();
    void scaleTimeAxis();
    void scaleSpeedAxis();
    void scaleTemperatureAxis();
    void drawGraphAxes();
    void drawGraphCurves();

private:
    static constexpr int sampleGroups = 4;
    static constexpr int printedEventLines = 6;

    struct TSampleGroup
    {
        int barcodeRow = 0;
        int resultRow = 0;
        int findingRow = 0;
    };

    // A piece of an error or review line and the event row it is drawn on.
    struct TEventPiece
    {
        int row = 0;
        int x = 0;
        QString text;
    };

    int width(const QFont& font, const QString& text) const;
    int widest(const QStringList& texts) const;
    // Text with its top left at (x, y).
    void textOut(const QFont& font, int x, int y, const QString& text);
    // The same, shortened with an ellipsis to the room up to the right edge.
    void textOutWithin(const QFont& font, int x, int y, int right, const QString& text);
    // A label in the regular font and its value in bold at the value column.
    void labelledValue(const QString& label, int valueX, int y, const QString& value);
    // The text broken at blanks into lines no wider than the room; a word wider than the room
    // stands alone.
    QStringList wrappedText(const QFont& font, const QString& text, int room) const;
    // "barcode  [description]" of the two lines.
    QString codeWithText(int codeLine, int textLine) const;
    // A note that more entries exist than the page shows, in the label column.
    void drawMoreNote(int y, int shown, int all);
    void drawSampleRows();
    void layoutEventLines();
    void drawEventRows();
    void drawProductTable();
    void drawProductCell(int labelX, int valueX, int y, const QString& label, const QString& value);
    void drawTimeAxis();
    void drawSpeedAxis();
    void drawTemperatureAxis();
    // The ticks of a vertical axis, pointing away from the graph by `direction` (-1 left).
    void drawVerticalTicks(int x, const TReportAxisScale& scale, int direction);
    int axisLabelTop(int label, int majors) const;

    QPainter& canvas;
    const QRect page;
    const TRunReportData& data;
    QFont regular;
    QFont bold;
    QFont title;
    QFont footer;

    // Basic measures.
    int u = 0, s = 0;
    int mx = 0, my = 0, W = 0, H = 0, x0 = 0;
    int p27 = 0, p21 = 0, p18 = 0, p15 = 0, p12 = 0;
    int lh = 0, lw = 0;
    int gw = 0, gx = 0, gy = 0, gh = 0, tl = 0, minorTick = 0;
    // Rows.
    int yT = 0, runRow = 0, staffRow = 0, productCodeRow = 0;
    std::array<TSampleGroup, sampleGroups> groups{};
    // At least three; more when error or review lines wrap.
    std::vector<int> errorRows;
    std::vector<TEventPiece> eventPieces;
    int runResultRow = 0, yZ = 0, yP = 0;
    std::array<int, 4> productRows{};
    int yG = 0;
    std::array<int, 8> limitRows{};
    int yF = 0;
    // Columns.
    int xV = 0, q = 0, t = 0;
    std::array<int, 3> productColumns{};
    std::array<int, 3> productValues{};
    int productTitleValue = 0, limitsTitleValue = 0, upperLimitX = 0, lowerLimitX = 0;
    // Graph.
    TReportAxisScale timeAxis, speedAxis, temperatureAxis;
    double pixelsPerSecond = 0, pixelsPerSpeed = 0, pixelsPerDegree = 0;
};
