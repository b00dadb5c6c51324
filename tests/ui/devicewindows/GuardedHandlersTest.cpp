/*
 * Checks that runGuarded catches what a handler throws and shows it as one error box naming the
 * action. A std::runtime_error adds its message on a "Ursache:" line, while a thrown int gives the
 * bare sentence. A handler that throws nothing runs and shows no box.
 */
#include "ui/main/GuardedHandlers.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(GuardedHandlers, WhatAHandlerThrowsIsToldAndGoesNoFurther)
{
    TScriptedMessageBoxes boxes;
    struct Case
    {
        const char* name;
        std::function<void()> work;
        QString shown;
    };
    const Case cases[] = {
        {"a reason", [] { throw std::runtime_error("Datei fehlt"); },
         QStringLiteral("Beim Öffnen des Fensters ist ein Fehler aufgetreten.\r\nUrsache: Datei fehlt")},
        {"no reason", [] { throw 42; },
         QStringLiteral("Beim Öffnen des Fensters ist ein Fehler aufgetreten.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // The exception must stay inside runGuarded.
        EXPECT_NO_THROW(runGuarded(QStringLiteral("Öffnen des Fensters"), c.work));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
        EXPECT_EQ(boxes.shown[0].text, c.shown);
    }
    boxes.shown.clear();
    bool ran = false;
    runGuarded(QStringLiteral("Nichts"), [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
