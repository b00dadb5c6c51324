/*
 * A modal "Information" dialog for one stored run. It charts speed on the left axis and
 * temperature on the right axis over time, and below that lists up to nine review entries.
 * Clicking a review draws a vertical marker at that review's time. prepareWindowContent must run
 * before execute: it resets everything, opens the run through TRunInformationManager, then fills
 * the axes, the curves and the grid; panels cover the chart and the grid when there is nothing to
 * show. The bottom axis hides its own labels, so date and time labels are separate scene items,
 * placed again whenever the plot area changes. The run is released in done() and in the
 * destructor.
 */
#include "ui/evaluation/RunInformationWindow.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "ui/evaluation/AxisLabelSpacing.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/WindowsColors.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

namespace {

const QString noActualValues = QStringLiteral("Keine Istwerte für die Ausgabe vorhanden");
const QString noReview = QStringLiteral("Kein Überwachungsfehler");

// Only this many reviews are ever shown; showRunReviews and the click check both stop at it.
constexpr int reviewRows = 9;
constexpr int reviewColumns = 4;
// The review grid is laid out for this height with rows of 17 pixels.
constexpr int gridDesignHeight = 165;
constexpr int designRowHeight = 17;
// Time, error code, description and deviation, in that order, at gridDesignHeight.
constexpr int columnDesignWidths[reviewColumns] = {130, 50, 420, 120};

// More than the plot is wide in pixels.
constexpr int graphColumns = 1024;

constexpr TColor speedColour = 0x8B5400;
constexpr TColor temperatureColour = 0x3431EE;
// Used both for the chart marker and for the selected review row, so the two match.
constexpr TColor markerColour = 0x97E4F9;
constexpr TColor plainRowColour = 0xFFFFFF;

QPen linePen(TColor colour, int width)
{
    QPen pen(windowsColor(colour));
    pen.setWidth(width);
    return pen;
}

QLabel* coveringPanel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    // Created after the control it covers, so as a later sibling it lies above that control while
    // shown.
    QLabel* panel = placedLabel(parent, name, text, geometry);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace

TWndRunInformation::TWndRunInformation(QWidget* parent, TRunManager& runs)
    : QDialog(parent, borderWithoutIcons), manager(runs)
{
    setObjectName(QStringLiteral("WndRunInformation"));
    setWindowTitle(QStringLiteral("Information"));
    setFont(formFont());
    setFixedSize(760, 560);
    // The grid must exist before adjustTableLayoutToDpiSetting, which scales it by its height.
    createGraph();
    createReviewList();
    BtnCloseWindow = placedButton(this, "BtnCloseWindow", QStringLiteral("Schließen"), {652, 527, 100, 25});
    connect(BtnCloseWindow, &QPushButton::clicked, this, &TWndRunInformation::BtnCloseWindowClick);
    adjustTableLayoutToDpiSetting();
}

TWndRunInformation::~TWndRunInformation()
{
    // Also covers destruction without done(); releaseRun does nothing when no run is open.
    manager.releaseRun();
}

void TWndRunInformation::createGraph()
{
    PanLeftAxisUnit = placedLabel(this, "PanLeftAxisUnit", {}, {8, 6, 60, 17});
    PanRightAxisUnit = placedLabel(this, "PanRightAxisUnit", {}, {692, 6, 60, 17});
    PanRightAxisUnit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    // Room for the time labels below the plot, whose first and last stand out over its
    // ends by half their width.
    chart->setMargins({40, 4, 48, 10 + 2 * fontMetrics().height()});

    LeftAxis = new QValueAxis;
    LeftAxis->setObjectName(QStringLiteral("LeftAxis"));
    // Both value axes start with 11 ticks; each run replaces the range and the tick count.
    LeftAxis->setTickCount(11);
    LeftAxis->setLabelFormat(QStringLiteral("%g"));
    RightAxis = new QValueAxis;
    RightAxis->setObjectName(QStringLiteral("RightAxis"));
    RightAxis->setTickCount(11);
    RightAxis->setLabelFormat(QStringLiteral("%g"));
    RightAxis->setGridLineVisible(false);
    BottomAxis = new QValueAxis;
    BottomAxis->setObjectName(QStringLiteral("BottomAxis"));
    // The axis values are day counts; setTimeAxisConfiguration draws them as formatted date and
    // time labels instead.
    BottomAxis->setLabelsVisible(false);
    BottomAxis->setGridLineVisible(true);
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(RightAxis, Qt::AlignRight);
    chart->addAxis(BottomAxis, Qt::AlignBottom);

    SpeedLine = new QLineSeries;
    SpeedLine->setObjectName(QStringLiteral("SpeedLine"));
    SpeedLine->setPen(linePen(speedColour, 2));
    TempLine = new QLineSeries;
    TempLine->setObjectName(QStringLiteral("TempLine"));
    TempLine->setPen(linePen(temperatureColour, 2));
    // Added last, so that it is drawn over the curves.
    LineMarker = new QLineSeries;
    LineMarker->setObjectName(QStringLiteral("LineMarker"));
    LineMarker->setPen(linePen(markerColour, 5));
    // Every series uses the time axis. Temperature uses the right axis; speed and the marker use
    // the left one, so the marker spans the left axis's range.
    for (QLineSeries* series : {SpeedLine, TempLine, LineMarker}) {
        chart->addSeries(series);
        series->attachAxis(BottomAxis);
        series->attachAxis(series == TempLine ? RightAxis : LeftAxis);
    }
    LineMarker->setVisible(false);

    RunGraphics = placed(new QChartView(chart, this), "RunGraphics", {8, 24, 744, 316});
    RunGraphics->setRenderHint(QPainter::Antialiasing, false);
    // The time labels are free scene items, so they are placed again whenever the plot area moves
    // or resizes.
    connect(chart, &QChart::plotAreaChanged, this, &TWndRunInformation::placeTimeAxisLabels);
    PanNoGraphics = coveringPanel(this, "PanNoGraphics", noActualValues, RunGraphics->geometry());
}

void TWndRunInformation::createReviewList()
{
    HGReviewList = placed(new QTableWidget(reviewRows, reviewColumns, this), "HGReviewList",
                          {8, 350, 744, gridDesignHeight});
    HGReviewList->setHorizontalHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Fehler"),
                                             QStringLiteral("Beschreibung"), QStringLiteral("Abweichung")});
    HGReviewList->verticalHeader()->hide();
    // Fixed row sizes keep the heights set by adjustTableLayoutToDpiSetting.
    HGReviewList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    HGReviewList->horizontalHeader()->setSectionsClickable(false);
    HGReviewList->horizontalHeader()->setHighlightSections(false);
    HGReviewList->setSelectionMode(QAbstractItemView::NoSelection);
    HGReviewList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HGReviewList->setWordWrap(false);
    HGReviewList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every cell gets an item here once. Later code sets texts and backgrounds on them without
    // null checks.
    for (int row = 0; row < reviewRows; ++row) {
        for (int column = 0; column < reviewColumns; ++column)
            HGReviewList->setItem(row, column, new QTableWidgetItem);
    }
    // cellPressed gives a 0-based row; HGReviewListSelectCell counts rows from 1.
    connect(HGReviewList, &QTableWidget::cellPressed, this,
            [this](int row, int) { HGReviewListSelectCell(row + 1); });
    PanNoReview = coveringPanel(this, "PanNoReview", noReview, HGReviewList->geometry());
}

void TWndRunInformation::adjustTableLayoutToDpiSetting()
{
    // Example: a grid 198 pixels high gives a factor of 1.2, so columns of 156, 60, 504 and 144
    // and rows of 20 (20.4 truncated); the header row gets the same height.
    const double factor = double(HGReviewList->height()) / gridDesignHeight;
    for (int column = 0; column < reviewColumns; ++column)
        HGReviewList->setColumnWidth(column, int(std::trunc(columnDesignWidths[column] * factor)));
    const int rowHeight = int(std::trunc(designRowHeight * factor));
    HGReviewList->verticalHeader()->setMinimumSectionSize(rowHeight);
    HGReviewList->verticalHeader()->setDefaultSectionSize(rowHeight);
    HGReviewList->horizontalHeader()->setFixedHeight(rowHeight);
}

int TWndRunInformation::execute()
{
    return showModal(*this);
}

void TWndRunInformation::prepareWindowContent(qint64 runId)
{
    // Everything from the previous run is reset before the new one is opened, so a failed open
    // leaves an empty chart under its panel.
    PanNoGraphics->setText(noActualValues);
    PanNoReview->setText(noReview);
    PanNoGraphics->show();
    PanNoGraphics->raise();
    PanLeftAxisUnit->clear();
    PanRightAxisUnit->clear();
    SpeedLine->clear();
    TempLine->clear();
    removeTimeAxisLabels();
    selectedReview = 0;
    reviewCount = 0;
    // The watch lives until the method returns, so its refused() result can still choose the
    // panels' text after a failed open.
    const TLockRefusalWatch lock(*DatabaseHandler);
    if (!manager.openRun(runId)) {
        // A read the database refused says nothing of the run's values and errors.
        if (!databaseAnswered()) {
            PanNoGraphics->setText(databaseRefusalLine(lock.refused()));
            PanNoReview->setText(databaseRefusalLine(lock.refused()));
        }
        // With no open run, selectedReview is 0 and the marker is hidden.
        showRunReviews();
        updateLineMarker();
        return;
    }
    // One format serves both the time labels and the review times.
    timeLabelFormat = RegistryHandler->getFormatDate() + u' ' + RegistryHandler->getFormatTime();
    // Without usable samples the panel keeps covering the chart and the unit labels stay blank,
    // but the reviews still show.
    if (manager.openActualValueFile(ConfigurationHandler->getRunDataDirectory())) {
        PanLeftAxisUnit->setText(manager.isRcf() ? QStringLiteral("xg") : QStringLiteral("Upm"));
        PanRightAxisUnit->setText(QStringLiteral("°C"));
        showRunGraphics();
        PanNoGraphics->hide();
    }
    showRunReviews();
    updateLineMarker();
}

void TWndRunInformation::showRunGraphics()
{
    // The time axis must be set first, because both curves are thinned across BottomAxis's minimum
    // and maximum.
    setTimeAxisConfiguration();
    setSpeedAxisConfiguration();
    setTempAxisConfiguration();
    drawSpeedGraph();
    drawTempGraph();
}

void TWndRunInformation::setTimeAxisConfiguration()
{
    const TAxisRange range = manager.timeAxis();
    BottomAxis->setRange(range.minimum, range.maximum);
    BottomAxis->setTickCount(range.tickCount);
    removeTimeAxisLabels();
    QChart* chart = RunGraphics->chart();
    for (int tick = 0; tick < range.tickCount; ++tick) {
        // Ticks are evenly spread. Example: an 8-minute axis with 5 ticks puts one every 2
        // minutes; each label keeps its time in data(0) for placing.
        const double at = range.minimum + (range.maximum - range.minimum) * tick / (range.tickCount - 1);
        auto* label = new QGraphicsSimpleTextItem(formatDateTime(timeLabelFormat, at), chart);
        label->setFont(BottomAxis->labelsFont());
        label->setBrush(BottomAxis->labelsBrush());
        label->setData(0, at);
        timeLabels.push_back(label);
    }
    placeTimeAxisLabels();
}

void TWndRunInformation::removeTimeAxisLabels()
{
    // The labels are children of the chart; deleting them here removes them from the scene before
    // a new set is made.
    for (QGraphicsSimpleTextItem* label : timeLabels)
        delete label;
    timeLabels.clear();
}

// Long date and time labels on short tick intervals would run into each other: then only
// every so many ticks is labelled, as the plot's width allows.
void TWndRunInformation::placeTimeAxisLabels()
{
    QChart* chart = RunGraphics->chart();
    const double bottom = chart->plotArea().bottom() + 4;
    double widest = 0;
    for (const QGraphicsSimpleTextItem* label : timeLabels)
        widest = std::max(widest, label->boundingRect().width());
    const double tickSpacing =
        timeLabels.size() > 1 ? chart->plotArea().width() / double(timeLabels.size() - 1) : 0;
    const int stride = axisLabelStride(tickSpacing, widest, fontMetrics().averageCharWidth() * 2);
    for (std::size_t tick = 0; tick < timeLabels.size(); ++tick) {
        QGraphicsSimpleTextItem* label = timeLabels[tick];
        // The tick's time is mapped through SpeedLine's axes to a pixel x, and the label is
        // centred on it.
        const double x = chart->mapToPosition({label->data(0).toDouble(), LeftAxis->min()}, SpeedLine).x();
        label->setPos(x - label->boundingRect().width() / 2, bottom);
        // Ticks 0, stride, 2·stride and so on are shown. Example: stride 2 with 6 ticks shows the
        // first, third and fifth.
        label->setVisible(tick % std::size_t(stride) == 0);
    }
}

QStringList TWndRunInformation::timeAxisLabels() const
{
    // The texts of the shown labels, in tick order.
    QStringList texts;
    for (const QGraphicsSimpleTextItem* label : timeLabels) {
        if (label->isVisible())
            texts << label->text();
    }
    return texts;
}

std::vector<QRectF> TWndRunInformation::timeAxisLabelBoxes() const
{
    std::vector<QRectF> boxes;
    for (const QGraphicsSimpleTextItem* label : timeLabels) {
        if (label->isVisible())
            boxes.push_back(label->sceneBoundingRect());
    }
    return boxes;
}

void TWndRunInformation::setSpeedAxisConfiguration()
{
    const TAxisRange range = manager.speedAxis();
    LeftAxis->setRange(range.minimum, range.maximum);
    LeftAxis->setTickCount(range.tickCount);
}

void TWndRunInformation::setTempAxisConfiguration()
{
    const TAxisRange range = manager.temperatureAxis();
    RightAxis->setRange(range.minimum, range.maximum);
    RightAxis->setTickCount(range.tickCount);
}

void TWndRunInformation::drawSpeedGraph()
{
    // Thinned to 1024 columns across the time axis, at most four points each.
    SpeedLine->replace(TRunInformationManager::thinnedToColumns(manager.speedPoints(), BottomAxis->min(),
                                                                BottomAxis->max(), graphColumns));
}

void TWndRunInformation::drawTempGraph()
{
    TempLine->replace(TRunInformationManager::thinnedToColumns(manager.temperaturePoints(), BottomAxis->min(),
                                                               BottomAxis->max(), graphColumns));
}

void TWndRunInformation::showRunReviews()
{
    reviewCount = manager.getReviewCount();
    for (int row = 0; row < reviewRows; ++row) {
        // Rows past reviewCount, and rows whose review cannot be read, get empty texts because
        // QStringList::value returns an empty string past the end; this also clears a previous
        // run's rows.
        const QStringList texts =
            row < reviewCount ? manager.reviewTexts(row, timeLabelFormat) : QStringList();
        for (int column = 0; column < reviewColumns; ++column)
            HGReviewList->item(row, column)->setText(texts.value(column));
    }
    HGReviewList->setEnabled(reviewCount > 0);
    PanNoReview->setVisible(reviewCount == 0);
    colourReviewRows();
}

void TWndRunInformation::HGReviewListSelectCell(int row)
{
    // Only rows showing a review can be chosen, and choosing the selected row again deselects it.
    // Example: with 3 reviews, row 5 is ignored.
    if (row < 1 || row > std::min(reviewCount, reviewRows))
        return;
    selectedReview = selectedReview == row ? 0 : row;
    updateLineMarker();
    colourReviewRows();
}

void TWndRunInformation::colourReviewRows()
{
    for (int row = 1; row <= reviewRows; ++row) {
        const TColor colour = row == selectedReview ? markerColour : plainRowColour;
        for (int column = 0; column < reviewColumns; ++column)
            HGReviewList->item(row - 1, column)->setBackground(windowsColor(colour));
    }
}

void TWndRunInformation::updateLineMarker()
{
    if (selectedReview == 0) {
        LineMarker->setVisible(false);
        return;
    }
    // The marker runs from the left axis's minimum to its maximum at the review's time. A review
    // that cannot be read gives time 0.
    const double at = manager.getReviewTime(selectedReview - 1);
    LineMarker->replace({{at, LeftAxis->min()}, {at, LeftAxis->max()}});
    LineMarker->setVisible(true);
}

void TWndRunInformation::BtnCloseWindowClick()
{
    UserManager->resetAutoLogOffDeadline();
    accept();
}

void TWndRunInformation::done(int result)
{
    // However the window is closed, the run goes back to the run manager.
    manager.releaseRun();
    QDialog::done(result);
}

void TWndRunInformation::closeEvent(QCloseEvent* event)
{
    // Close requests from the window frame are ignored, so the window leaves only through
    // "Schließen" or Escape, and both reach done().
    event->ignore();
}

// Escape closes it as it closes run management and the other windows: as "Schließen".
void TWndRunInformation::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Accepted here so that QDialog's own Escape handling does not also run.
    event->accept();
    BtnCloseWindowClick();
}
