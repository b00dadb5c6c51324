/*
 * Tests the message-box layer while a scripted box set is installed and after it is gone. While
 * installed, each call is recorded with its kind, CR-LF-joined text, buttons and default answer,
 * and is answered from the script. Once the scripted answer is used up, a box answers as if it
 * were closed. With no set installed, the text goes to stderr with a German prefix for its kind,
 * and the answer is again that of a closed box.
 */
#include "platform/MessageBoxes.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

TEST(MessageBoxes, InstalledBoxesAnswerAndAreGoneWithTheirOwner)
{
    {
        TScriptedMessageBoxes boxes;
        boxes.answer(TMessageAnswer::Yes);
        EXPECT_EQ(askConfirmation(messageLines({"Soll das Programm", "beendet werden?"})),
                  TMessageAnswer::Yes);
        // The scripted Yes went to the first box; from here on each box answers as a closed one
        // would, Ok for a lone Ok, otherwise Cancel or No.
        EXPECT_EQ(showError("kaputt"), TMessageAnswer::Ok);
        EXPECT_EQ(showWarning("weiter?", TMessageButtons::YesNo), TMessageAnswer::No);
        EXPECT_EQ(showInformation("fertig", TMessageButtons::OkCancel), TMessageAnswer::Cancel);
        EXPECT_EQ(askConfirmation("verwerfen?", TMessageButtons::YesNo, TMessageAnswer::No),
                  TMessageAnswer::No);
        ASSERT_EQ(boxes.shown.size(), 5u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Confirmation);
        EXPECT_EQ(boxes.shown[0].text, "Soll das Programm\r\nbeendet werden?");
        // askConfirmation given only text offers Yes and No.
        EXPECT_EQ(boxes.shown[0].buttons, TMessageButtons::YesNo);
        EXPECT_EQ(boxes.shown[1].kind, TMessageKind::Error);
        EXPECT_EQ(boxes.shown[2].kind, TMessageKind::Warning);
        EXPECT_EQ(boxes.shown[3].kind, TMessageKind::Information);
        // Enter presses the first button unless the asker names another.
        EXPECT_EQ(boxes.shown[0].defaultAnswer, TMessageAnswer::Yes);
        EXPECT_EQ(boxes.shown[3].defaultAnswer, TMessageAnswer::Ok);
        EXPECT_EQ(boxes.shown[4].defaultAnswer, TMessageAnswer::No);
    }
    // The scripted set has left scope, so showError falls back to writing the text to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(showError("kaputt"), TMessageAnswer::Ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fehler: kaputt\n");
}

// Without installed boxes nobody answers: the text is kept on stderr and nothing is
// confirmed.
TEST(MessageBoxes, UnattendedBoxesAnswerAsClosedAndKeepTheText)
{
    using A = TMessageAnswer;
    using B = TMessageButtons;
    struct Case
    {
        TMessageKind kind;
        B buttons;
        A expected;
        const char* written;
    };
    // A closed box answers Ok when Ok is its only button, Cancel when a Cancel button exists, and
    // No otherwise.
    const Case cases[] = {
        {TMessageKind::Information, B::Ok, A::Ok, "Information: Zeile 1\r\nZeile 2\n"},
        {TMessageKind::Error, B::OkCancel, A::Cancel, "Fehler: Zeile 1\r\nZeile 2\n"},
        {TMessageKind::Warning, B::YesNo, A::No, "Warnung: Zeile 1\r\nZeile 2\n"},
        {TMessageKind::Confirmation, B::YesNoCancel, A::Cancel, "Bestätigung: Zeile 1\r\nZeile 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        testing::internal::CaptureStderr();
        EXPECT_EQ(messageBoxes().show(c.kind, messageLines({"Zeile 1", "Zeile 2"}), c.buttons,
                                      firstAnswer(c.buttons)),
                  c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    }
}
