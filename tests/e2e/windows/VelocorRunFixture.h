#pragma once

// The real program logged on with its helper programs, and runs keyed in at a Velocor as a
// person does it: by its keys and its barcode reader's menu, each input followed by what
// the Velocor shows.
#include "tests/support/LoggedOnDesktopFixture.h"
#include "tests/support/VelocorOperator.h"
#include "tests/support/VelocorPanel.h"

#include <algorithm>

// From an input at the Velocor to its display's answer: the poll looks every 2 s, the
// reader only when the main program asks for it.
inline constexpr int velocorAnswerMs = 60000;

class TVelocorRunFixture : public TLoggedOnDesktopFixture
{
protected:
    explicit TVelocorRunFixture(int budget) : TLoggedOnDesktopFixture(budget) {}

    // Communication started, and its start ended: the poll answers the Velocors' keys.
    void startCommunicationAndWaitForItsStart()
    {
        ASSERT_NO_FATAL_FAILURE(startCommunication());
        ASSERT_TRUE(waitUntil(
            atMostEvery(500,
                        [&] { return xServer().windowsNamed(QStringLiteral("Systemmeldung")).isEmpty(); }),
            int(desktop.deadline().remainingTime()), 100))
            << "the start did not end";
    }

    // What the Velocor's window shows: its display, its panels, its keys.
    QStringList velocorShows(const TVelocorWindow& velocor) const
    {
        QStringList texts;
        if (const auto program = reader->application(QStringLiteral("Velocor"), velocor.process)) {
            for (const TAccessibleObject& shown : reader->showingBelow(*program))
                texts << shown.name.trimmed();
        }
        return texts;
    }

    std::string velocorState(const TVelocorWindow& velocor) const
    {
        return velocorShows(velocor).join(u'|').toStdString();
    }

    // A key of the panel, pressed again while the Velocor does not show that it took it:
    // a key may toggle, so it is never pressed again once taken.
    void pressUntil(const TVelocorWindow& velocor, QPoint key, const QString& shownOnceTaken)
    {
        ASSERT_TRUE(repeatUntil(
            [&] { clickVelocorKey(xServer(), velocor, key); },
            atMostEvery(300, [&] { return velocorShows(velocor).contains(shownOnceTaken); }),
            QDeadlineTimer(std::min<qint64>(velocorAnswerMs, desktop.deadline().remainingTime())), 3000))
            << "the Velocor did not take the key; it shows " << velocorState(velocor);
    }

    // The text with which the main program answers on the Velocor's display.
    void waitForDisplay(const TVelocorWindow& velocor, const QString& text)
    {
        ASSERT_TRUE(waitUntil(atMostEvery(300, [&] { return velocorShows(velocor).contains(text); }),
                              velocorAnswerMs, 100))
            << "the display does not say " << text.toStdString() << "; the Velocor shows "
            << velocorState(velocor);
    }

    // A barcode from the reader's menu, scanned again while the display does not answer: the
    // main program drops one scanned before it unlocked the reader.
    void scanUntil(const TVelocorWindow& velocor, const QString& barcode, const QString& answer)
    {
        const TVelocorOperator person(xServer(), velocor, desktop.deadline());
        ASSERT_TRUE(repeatUntil(
            [&] { person.scan(barcode); },
            atMostEvery(300, [&] { return velocorShows(velocor).contains(answer); }),
            QDeadlineTimer(std::min<qint64>(2 * velocorAnswerMs, desktop.deadline().remainingTime())), 10000))
            << barcode.toStdString() << " brought no " << answer.toStdString() << "; the Velocor shows "
            << velocorState(velocor);
    }

    // The run with one bag, keyed in at the Velocor as a person does, until it turns.
    void keyInARunAndStartIt(const TVelocorWindow& velocor, const QString& bag = QStringLiteral("41220014"))
    {
        ASSERT_NO_FATAL_FAILURE(pressUntil(velocor, onKey, QStringLiteral("Off")));
        ASSERT_NO_FATAL_FAILURE(waitForDisplay(velocor, QStringLiteral("Produktcode")));
        ASSERT_NO_FATAL_FAILURE(scanUntil(velocor, QStringLiteral("PRG008"), QStringLiteral("Beutel Nr. 1")));
        ASSERT_NO_FATAL_FAILURE(scanUntil(velocor, bag, QStringLiteral("Beutel Nr. 2")));
        ASSERT_NO_FATAL_FAILURE(scanUntil(velocor, QStringLiteral("ENDE"), QStringLiteral("Lauf bereit")));
        // The speed panel shows the speed once the lid is closed, and the speed rises.
        ASSERT_NO_FATAL_FAILURE(pressUntil(velocor, closeLidKey, QStringLiteral("0000")));
        ASSERT_TRUE(repeatUntil(
            [&] { clickVelocorKey(xServer(), velocor, startStopKey); },
            atMostEvery(300, [&] { return !velocorShows(velocor).contains(QStringLiteral("0000")); }),
            QDeadlineTimer(std::min<qint64>(velocorAnswerMs, desktop.deadline().remainingTime())), 3000))
            << "the run did not start; the Velocor shows " << velocorState(velocor);
        ASSERT_NO_FATAL_FAILURE(waitForDisplay(velocor, QStringLiteral("Lauf start")));
    }

    // The run stopped with the quick-stop key until the rotor stands still.
    void quickStop(const TVelocorWindow& velocor)
    {
        ASSERT_NO_FATAL_FAILURE(pressUntil(velocor, quickStopKey, QStringLiteral("0000")));
    }

    // The lid opened, which ends the run; the Velocor then offers to close it.
    void openLid(const TVelocorWindow& velocor)
    {
        const auto closable = [&] {
            if (const auto program = reader->application(QStringLiteral("Velocor"), velocor.process)) {
                const std::vector<TAccessibleObject> shown = reader->showingBelow(*program);
                return std::any_of(shown.begin(), shown.end(), [](const TAccessibleObject& o) {
                    return o.name == QLatin1String("Close Lid") && o.enabled;
                });
            }
            return false;
        };
        ASSERT_TRUE(repeatUntil(
            [&] { clickVelocorKey(xServer(), velocor, openKey); }, atMostEvery(300, closable),
            QDeadlineTimer(std::min<qint64>(velocorAnswerMs, desktop.deadline().remainingTime())), 3000))
            << "the lid did not open; the Velocor shows " << velocorState(velocor);
    }
};
