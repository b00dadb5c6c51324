/*
 * Builds the borderless date picker: a grey panel with four step buttons, the month title, a
 * German Monday-first calendar without its own navigation bar, and Cancel and Accept buttons.
 * setCalendarDate stores the date and shows its day. The step buttons move the selected day, and
 * showDay keeps the page and the title with it. Accepting encodes the selected day into
 * chosenDate, and chooseDate wraps the whole round trip for a single pick.
 */
#include "ui/evaluation/CalendarSelectWindow.h"

#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/WindowsColors.h"

#include <QLocale>
#include <QTextCharFormat>
#include <array>
#include <cmath>

namespace {

constexpr TColor panelColour = 0xB2B2B2;

QDate dayOf(TDateTime date)
{
    // Cuts off the time of day first, so 45000.75 and 45000.0 give the same day.
    const TDateParts parts = decodeDateTime(std::trunc(date));
    return {parts.year, parts.month, parts.day};
}

} // namespace

TWndCalendarSelect::TWndCalendarSelect(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WndCalendarSelect"));
    setFont(formFont());
    PanDateSelector = placed(new QWidget(this), "PanDateSelector", {4, 4, 248, 236});
    PanDateSelector->setAutoFillBackground(true);
    QPalette grey = PanDateSelector->palette();
    grey.setColor(QPalette::Window, windowsColor(panelColour));
    PanDateSelector->setPalette(grey);

    const std::array<std::pair<const char*, const char*>, 4> steps{
        {{"BtnPreviousYear", "<<"}, {"BtnPreviousMonth", "<"}, {"BtnNextMonth", ">"}, {"BtnNextYear", ">>"}}};
    std::array<QPushButton*, 4> stepButtons{};
    for (int tag = 0; tag < 4; ++tag) {
        // Tags 0 and 1 sit at 6 and 36, and tags 2 and 3 at 182 and 212, leaving 66 to 182 for the
        // month title.
        const int left = tag < 2 ? 6 + tag * 30 : 182 + (tag - 2) * 30;
        stepButtons[tag] = placedButton(PanDateSelector, steps[tag].first, QLatin1String(steps[tag].second),
                                        {left, 6, 30, 24});
        connect(stepButtons[tag], &QPushButton::clicked, this, [this, tag] { BtnSetNewDateClick(tag); });
    }
    BtnPreviousYear = stepButtons[0];
    BtnPreviousMonth = stepButtons[1];
    BtnNextMonth = stepButtons[2];
    BtnNextYear = stepButtons[3];
    // The buttons step, so the calendar's own navigation gives way to the month's name.
    LabShownMonth = placedLabel(PanDateSelector, "LabShownMonth", {}, {66, 6, 116, 24});
    LabShownMonth->setAlignment(Qt::AlignCenter);

    CalDateSelector = placed(new QCalendarWidget(PanDateSelector), "CalDateSelector", {6, 36, 236, 160});
    CalDateSelector->setLocale(QLocale(QLocale::German, QLocale::Germany));
    CalDateSelector->setNavigationBarVisible(false);
    CalDateSelector->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    CalDateSelector->setFirstDayOfWeek(Qt::Monday);
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    today.setFontUnderline(true);
    // Only the date current at construction is marked, in bold and underlined.
    CalDateSelector->setDateTextFormat(QDate::currentDate(), today);
    // Keeps the title in step whenever the shown page changes.
    connect(CalDateSelector, &QCalendarWidget::currentPageChanged, this, &TWndCalendarSelect::showMonthTitle);

    BtnCancelSelection =
        placedButton(PanDateSelector, "BtnCancelSelection", QStringLiteral("Abbrechen"), {6, 204, 114, 25});
    BtnAcceptSelection =
        placedButton(PanDateSelector, "BtnAcceptSelection", QStringLiteral("Übernehmen"), {128, 204, 114, 25});
    BtnAcceptSelection->setDefault(true);
    connect(BtnCancelSelection, &QPushButton::clicked, this, &TWndCalendarSelect::BtnCancelSelectionClick);
    connect(BtnAcceptSelection, &QPushButton::clicked, this, &TWndCalendarSelect::BtnAcceptSelectionClick);
    resize(256, 244);
}

void TWndCalendarSelect::setCalendarDate(TDateTime date)
{
    chosenDate = date;
    showDay(dayOf(date));
}

void TWndCalendarSelect::showDay(const QDate& day)
{
    CalDateSelector->setSelectedDate(day);
    // The page is turned and the title written here as well, so each step shows the new day's
    // month.
    CalDateSelector->setCurrentPage(day.year(), day.month());
    showMonthTitle(day.year(), day.month());
}

void TWndCalendarSelect::showMonthTitle(int year, int month)
{
    LabShownMonth->setText(CalDateSelector->locale().standaloneMonthName(month) + u' ' + QString::number(year));
}

void TWndCalendarSelect::setWindowLayout(int left, int top)
{
    move(left, top);
    // Fits the panel around the calendar with equal margins, then the window around the panel: 236
    // + 2 * 6 = 248 and 248 + 2 * 4 = 256.
    PanDateSelector->resize(CalDateSelector->width() + 2 * CalDateSelector->x(), PanDateSelector->height());
    resize(PanDateSelector->width() + 2 * PanDateSelector->x(), height());
}

int TWndCalendarSelect::execute()
{
    return showModal(*this);
}

bool TWndCalendarSelect::chooseDate(QWidget* parent, const QPoint& topLeft, TDateTime shown, TDateTime& accepted)
{
    // A fresh window for each pick, gone when the function returns; accepted is written only on
    // Accept.
    TWndCalendarSelect calendar(parent);
    calendar.setWindowLayout(topLeft.x(), topLeft.y());
    calendar.setCalendarDate(shown);
    if (calendar.execute() != QDialog::Accepted)
        return false;
    accepted = calendar.getCalendarDate();
    return true;
}

void TWndCalendarSelect::BtnSetNewDateClick(int tag)
{
    const QDate day = CalDateSelector->selectedDate();
    switch (tag) {
    case 0:
        // Steps the selected day itself. QDate moves the day to the month's last one where needed,
        // so 31 January plus a month gives the end of February.
        showDay(day.addYears(-1));
        break;
    case 1:
        showDay(day.addMonths(-1));
        break;
    case 2:
        showDay(day.addMonths(1));
        break;
    case 3:
        showDay(day.addYears(1));
        break;
    default:
        break;
    }
}

void TWndCalendarSelect::BtnAcceptSelectionClick()
{
    const QDate day = CalDateSelector->selectedDate();
    // encodeDate takes only the selected day's parts, so any time of day in the date set earlier
    // is lost on Accept.
    chosenDate = encodeDate(day.year(), day.month(), day.day());
    accept();
}

void TWndCalendarSelect::BtnCancelSelectionClick()
{
    reject();
}
