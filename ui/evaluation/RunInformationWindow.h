#pragma once

#include "ui/evaluation/RunInformationManagerClass.h"

#include <QDialog>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

class TRunManager;

// "Information": one stored run, its speed (or RCF) and temperature over time and its
// monitoring reviews; clicking a review marks its time in the graph.  The run stays open in
// the run manager until the window closes.
class TWndRunInformation : public QDialog
{
    Q_OBJECT

public:
    explicit TWndRunInformation(QWidget* parent, TRunManager& runs);
    ~TWndRunInformation() override;

    // Shows the window modally; OK after "Schließen".
    int execute();

    void prepareWindowContent(qint64 runId);
    // A click on the review grid's row (1 = first data row).
    void HGReviewListSelectCell(int row);
    void BtnCloseWindowClick();

    int getSelectedReview() const { return selectedReview; }
    // The texts shown under the time axis's tick marks, left to right, and where they stand.
    QStringList timeAxisLabels() const;
    std::vector<QRectF> timeAxisLabelBoxes() const;
    TRunInformationManager& informationManager() { return manager; }

    QChartView* RunGraphics;
    QLineSeries* SpeedLine;
    QLineSeries* TempLine;
    QLineSeries* LineMarker;
    QValueAxis* LeftAxis;
    QValueAxis* RightAxis;
    // Its tick labels are the window's own: Qt's hide those at the ends of an axis.
    QValueAxis* BottomAxis;
    QLabel* PanLeftAxisUnit;
    QLabel* PanRightAxisUnit;
    QLabel* PanNoGraphics;
    QTableWidget* HGReviewList;
    QLabel* PanNoReview;
    QPushButton* BtnCloseWindow;

protected:
    void done(int result) override;
    // "Schließen" and Escape, which stands for it, are the only ways out: a close (the title
    // bar's, the window system's) does not end the window.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createGraph();
    void createReviewList();
    void adjustTableLayoutToDpiSetting();
    void showRunGraphics();
    void setTimeAxisConfiguration();
    void setSpeedAxisConfiguration();
    void setTempAxisConfiguration();
    void drawSpeedGraph();
    void drawTempGraph();
    void showRunReviews();
    void updateLineMarker();
    void colourReviewRows();
    void placeTimeAxisLabels();
    void removeTimeAxisLabels();

    TRunInformationManager manager;
    // The registry's date and time formats, joined by a blank.
    QString timeLabelFormat;
    std::vector<QGraphicsSimpleTextItem*> timeLabels;
    int reviewCount = 0;
    // 0: none, else the grid row of the review.
    int selectedReview = 0;
};
