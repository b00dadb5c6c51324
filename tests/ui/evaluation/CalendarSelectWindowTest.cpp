// The calendar window: stepping months and years, accepting a whole day, cancelling, and
// run management's date fields through it.
#include "tests/ui/evaluation/RunListFixture.h"

#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"

#include "ui/evaluation/CalendarSelectWindow.h"
#include "ui/evaluation/RunManagementWindow.h"

namespace {

using CalendarSelectWindow = TRunListFixture;

QDate shownDay(const TWndCalendarSelect& calendar)
{
    // The day selected in the embedded calendar widget, which the step buttons and setCalendarDate
    // both move.
    return calendar.CalDateSelector->selectedDate();
}

TEST_F(CalendarSelectWindow, TheStepButtonsMoveByMonthsAndYearsKeepingTheDayWherePossible)
{
    TWndCalendarSelect calendar;
    const struct
    {
        const char* name;
        TDateTime from;
        // A pointer to a button member, so one loop can click a different button in each case.
        QPushButton* TWndCalendarSelect::*button;
        QDate shown;
    } cases[] = {
        {"back into the year before", encodeDate(2024, 1, 15), &TWndCalendarSelect::BtnPreviousMonth, {2023, 12, 15}},
        {"on into the next year", encodeDate(2024, 12, 15), &TWndCalendarSelect::BtnNextMonth, {2025, 1, 15}},
        {"a year back", encodeDate(2024, 3, 5), &TWndCalendarSelect::BtnPreviousYear, {2023, 3, 5}},
        {"a leap day a year on", encodeDate(2024, 2, 29), &TWndCalendarSelect::BtnNextYear, {2025, 2, 28}},
        {"the 31st into a shorter month", encodeDate(2024, 3, 31), &TWndCalendarSelect::BtnPreviousMonth, {2024, 2, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calendar.setCalendarDate(c.from);
        (calendar.*c.button)->click();
        EXPECT_EQ(shownDay(calendar), c.shown);
        // The page shown turns with the selection, so the chosen day is visible.
        EXPECT_EQ(calendar.CalDateSelector->monthShown(), c.shown.month());
    }
}

TEST_F(CalendarSelectWindow, AcceptingGivesTheWholeDayAndCancellingKeepsTheDateAsItWas)
{
    TScriptedModalDialogs dialogs;
    TWndCalendarSelect calendar;
    // The given value has a time of 13:45, so it shows whether cancelling keeps the time and
    // accepting drops it.
    const TDateTime given = encodeDate(2024, 3, 5) + encodeTime(13, 45, 0);

    calendar.setCalendarDate(given);
    // The scripted answer runs while execute shows the dialog modally. Two month steps followed by
    // cancel must leave the date unchanged, time included.
    dialogs.answer([](QDialog& shown) {
        auto& window = static_cast<TWndCalendarSelect&>(shown);
        window.BtnNextMonth->click();
        window.BtnNextMonth->click();
        window.BtnCancelSelection->click();
    });
    EXPECT_EQ(calendar.execute(), QDialog::Rejected);
    EXPECT_EQ(calendar.getCalendarDate(), given);

    calendar.setCalendarDate(given);
    dialogs.answer([](QDialog& shown) {
        auto& window = static_cast<TWndCalendarSelect&>(shown);
        // The picture is taken while the dialog is shown, before it is accepted.
        saveWindowPicture(window);
        window.BtnAcceptSelection->click();
    });
    EXPECT_EQ(calendar.execute(), QDialog::Accepted);
    // Accepting returns only the day: 13:45 becomes midnight of 05.03.2024.
    EXPECT_EQ(calendar.getCalendarDate(), encodeDate(2024, 3, 5));
}

TEST_F(CalendarSelectWindow, ItFitsAroundItsCalendarAtThePlaceGiven)
{
    TWndCalendarSelect calendar;
    // The window is moved to the given point. The panel is sized around the calendar and the
    // window around the panel, each with the child's x offset as an equal margin on both sides.
    calendar.setWindowLayout(120, 80);
    EXPECT_EQ(calendar.pos(), QPoint(120, 80));
    EXPECT_EQ(calendar.PanDateSelector->width(),
              calendar.CalDateSelector->width() + 2 * calendar.CalDateSelector->x());
    EXPECT_EQ(calendar.width(), calendar.PanDateSelector->width() + 2 * calendar.PanDateSelector->x());
}

TEST_F(CalendarSelectWindow, RunManagementsDateFieldsOpenIt)
{
    TScriptedModalDialogs dialogs;
    TWndRunManagement window(nullptr, clock);
    window.show();
    // The calendar opens on a date; one month back, then accept, is what the second start panel
    // shows.
    dialogs.answer([](QDialog& shown) {
        auto& calendar = static_cast<TWndCalendarSelect&>(shown);
        calendar.BtnPreviousMonth->click();
        calendar.BtnAcceptSelection->click();
    });
    window.BtnStartDateSelect1->click();
    // Exactly one modal dialog opened, recorded by its object name.
    EXPECT_EQ(dialogs.shown, QStringList{"WndCalendarSelect"});
    EXPECT_EQ(window.PanStartDateInfo2->text(), QStringLiteral("05.02.2024"));
}

} // namespace
