/*
 * Drives the application's Qt message-box wrapper against real QMessageBox instances. Each test
 * schedules a zero-delay timer and then calls show, which blocks in the box's event loop. Once the
 * modal box is up, the timer callback records what the box shows and presses a button or a key,
 * and that press closes the box and ends show. The recorded SeenBox is then compared with the
 * expected German caption, icon, button texts, default button and on-screen placement.
 */
#include "ui/main/QtMessageBoxesClass.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace {

// What one box showed. It is filled inside the timer callback while the box is still modal, so the
// test can check it after show has returned.
struct SeenBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Sorted after reading, so comparisons do not depend on the order QMessageBox lays out its
    // buttons.
    QStringList buttons;
    // Left empty when the box has no default button.
    QString defaultButton;
    // Frame geometry, so the placement tests compare it with the owner's frame geometry,
    // decorations included on both sides.
    QRect place;
};

// Shows a real box and, once it is up, reads it and presses a button (or Escape, or Enter).
TMessageAnswer showAndPress(TMessageKind kind, TMessageButtons buttons, const QString& press, SeenBox& seen,
                            std::optional<TMessageAnswer> defaultAnswer = std::nullopt)
{
    // A zero-delay timer fires only after show below has entered the box's event loop, so the box
    // is already the active modal widget. Capturing by reference is fine because show does not
    // return until this callback has pressed something.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.place = box->frameGeometry();
        // An empty press sends Escape and "Enter" sends Return. Both go through the box's own key
        // handling, so the answer comes from its escape and default buttons rather than from a
        // click.
        if (press.isEmpty() || press == QStringLiteral("Enter")) {
            QTest::keyClick(box, press.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
            return;
        }
        // Any other press clicks each button whose text matches it exactly; if no text matches,
        // nothing is pressed.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == press)
                button->click();
        }
    });
    // The text uses "\r\n", but the box is expected to show "\n". Without a given default, the
    // wrapper gets the answer of the first button in the set.
    return TQtMessageBoxes().show(kind, QStringLiteral("Erste Zeile\r\nZweite Zeile"), buttons,
                                  defaultAnswer.value_or(firstAnswer(buttons)));
}

} // namespace

// For Escape, each case expects the box's escape answer: No for Yes/No, Ok for Ok alone, and
// Cancel for both sets that contain Cancel.
TEST(QtMessageBoxes, SpeakGermanAndReportTheButtonPressed)
{
    using A = TMessageAnswer;
    using B = TMessageButtons;
    struct Case
    {
        TMessageKind kind;
        B buttons;
        QString press; // empty: Escape
        A expected;
        QString caption;
        QMessageBox::Icon icon;
        QStringList buttonTexts;
    };
    const Case cases[] = {
        {TMessageKind::Warning, B::YesNo, "&Ja", A::Yes, "Warnung", QMessageBox::Warning, {"&Ja", "&Nein"}},
        {TMessageKind::Error, B::YesNo, "&Nein", A::No, "Fehler", QMessageBox::Critical, {"&Ja", "&Nein"}},
        {TMessageKind::Error, B::YesNo, "", A::No, "Fehler", QMessageBox::Critical, {"&Ja", "&Nein"}},
        {TMessageKind::Information, B::Ok, "OK", A::Ok, "Information", QMessageBox::Information, {"OK"}},
        {TMessageKind::Information, B::Ok, "", A::Ok, "Information", QMessageBox::Information, {"OK"}},
        {TMessageKind::Confirmation,
         B::OkCancel,
         "Abbrechen",
         A::Cancel,
         "Bestätigung",
         QMessageBox::Question,
         {"Abbrechen", "OK"}},
        {TMessageKind::Confirmation,
         B::OkCancel,
         "",
         A::Cancel,
         "Bestätigung",
         QMessageBox::Question,
         {"Abbrechen", "OK"}},
        {TMessageKind::Confirmation,
         B::YesNoCancel,
         "&Nein",
         A::No,
         "Bestätigung",
         QMessageBox::Question,
         {"&Ja", "&Nein", "Abbrechen"}},
        {TMessageKind::Confirmation,
         B::YesNoCancel,
         "",
         A::Cancel,
         "Bestätigung",
         QMessageBox::Question,
         {"&Ja", "&Nein", "Abbrechen"}},
    };
    for (const Case& c : cases) {
        // Caption plus press tell the failing case apart, since several cases share a caption.
        SCOPED_TRACE(c.caption.toStdString() + " " + c.press.toStdString());
        SeenBox seen;
        EXPECT_EQ(showAndPress(c.kind, c.buttons, c.press, seen), c.expected);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.text, "Erste Zeile\nZweite Zeile");
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttonTexts);
        // The first button is the default, as in the standard boxes.
        EXPECT_EQ(seen.defaultButton, c.buttonTexts.contains("&Ja") ? "&Ja" : "OK");
    }
}

// Enter presses the default button: the first one unless the asker names another, as the
// question does whose "Ja" would lose data.
TEST(QtMessageBoxes, EnterPressesTheDefaultButton)
{
    using A = TMessageAnswer;
    using B = TMessageButtons;
    // Each tuple holds a button set, the default answer passed to show, and the button text
    // expected as default. The second row names a default that is not the first button.
    const std::tuple<B, A, QString> cases[] = {
        {B::YesNo, A::Yes, "&Ja"},
        {B::YesNo, A::No, "&Nein"},
        {B::OkCancel, A::Cancel, "Abbrechen"},
        {B::YesNoCancel, A::No, "&Nein"},
    };
    for (const auto& [buttons, defaultAnswer, defaultButton] : cases) {
        SCOPED_TRACE(defaultButton.toStdString());
        SeenBox seen;
        EXPECT_EQ(
            showAndPress(TMessageKind::Confirmation, buttons, QStringLiteral("Enter"), seen, defaultAnswer),
            defaultAnswer);
        EXPECT_EQ(seen.defaultButton, defaultButton);
    }
}

// Laid out before it is placed: the box's middle, not its corner, on the window's middle.
TEST(QtMessageBoxes, StandCentredOnTheWindowTheyBelongTo)
{
    QWidget owner;
    owner.setGeometry(120, 90, 700, 500);
    owner.show();
    owner.activateWindow();
    // The owner must really be the active window, otherwise the box would not be placed over it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    SeenBox seen;
    showAndPress(TMessageKind::Information, TMessageButtons::Ok, QStringLiteral("OK"), seen);
    // A width above 100 shows the box had its laid-out size, not a placeholder, when it was
    // measured.
    EXPECT_GT(seen.place.width(), 100);
    // Allows two pixels in total between the two centres, for the rounding of halved odd sizes.
    EXPECT_LE((seen.place.center() - owner.frameGeometry().center()).manhattanLength(), 2)
        << seen.place.x() << "," << seen.place.y() << " " << seen.place.width() << "x" << seen.place.height();
}

// Right after a dialog has closed no window is active yet: the box belongs to the main window.
TEST(QtMessageBoxes, WithoutAnActiveWindowStandCentredOnTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(60, 40, 800, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Mimics the moment after a dialog has closed; the assertion makes sure it is the main-window
    // fallback that gets tested.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    SeenBox seen;
    showAndPress(TMessageKind::Error, TMessageButtons::Ok, QStringLiteral("OK"), seen);
    EXPECT_LE((seen.place.center() - main.frameGeometry().center()).manhattanLength(), 2)
        << seen.place.x() << "," << seen.place.y();
}
