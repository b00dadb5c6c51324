#pragma once

#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/VelocorPanel.h"

#include "virtual/velocor/Zf_Type.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// A person at one Velocor: presses its keys, enters set values through its editor and
// scans barcodes with its reader, choosing them from the reader's menu, or typing what the
// menu lacks.  The main program's event loop keeps running while the person waits for a
// window to open or close.  What shows in the windows (a menu, a box) is waited for, and the
// input that should have brought it is given again while it does not show; what only the
// poll sees (a key taken, a barcode sent) the test follows up.
class TVelocorOperator
{
public:
    TVelocorOperator(const TPrivateXServer& display, TVelocorWindow panel, QDeadlineTimer until)
        : xServer(display), window(std::move(panel)), deadline(until)
    {}

    void press(QPoint key) const { clickVelocorKey(xServer, window, key); }

    // The window's close button, as a window manager passes it on, then Yes in the question
    // whether to shut the centrifuge down; the program ends.  Qt drops a close request while
    // a modal box blocks the window, and on a loaded machine one went unheard: the request
    // is given again while the question does not show (once it shows, it blocks the window).
    void close() const
    {
        const QString question = QStringLiteral("Confirm");
        ASSERT_TRUE(repeatUntil([&] { xServer.requestClose(window.id); },
                                [&] { return !windowsOfVelocor(question).isEmpty(); }, deadline))
            << "no box \"Confirm\" opened" << shownNames().toStdString();
        answerBox(
            question, [&] { xdotool({QStringLiteral("key"), QStringLiteral("y")}); },
            [&] { return windowsOfVelocor().isEmpty(); });
    }

    // The keyboard goes down to the barcode's group in the reader's menu, into the group
    // and down to the barcode.
    void scan(const QString& barcode) const
    {
        const auto [group, item] = menuPosition(barcode);
        ASSERT_GE(group, 0) << barcode.toStdString() << " is not in the reader's menu";
        workReaderMenu(
            [&] {
                keys(QStringList(group + 1, down));
                if (!giveKeyToMenus(QStringLiteral("Right"), [&] { return menusShown() == 2; }))
                    return false;
                keys(QStringList(item, down));
                return giveKeyToMenus(QStringLiteral("Return"), [&] { return menusShown() == 0; });
            },
            [] { return false; });
    }

    // "Manual barcode input", below the groups, for what the menu does not offer.
    void enterBarcode(const QString& barcode) const
    {
        const auto boxShown = [&] { return !windowsOfVelocor(barcodeBox).isEmpty(); };
        workReaderMenu(
            [&] {
                keys(QStringList(Velocor::barcodeMenuGroups().size() + 1, down));
                return giveKeyToMenus(QStringLiteral("Return"), boxShown);
            },
            boxShown);
        if (!::testing::Test::HasFatalFailure())
            answerInputBox(barcodeBox, barcode);
    }

    // Each value into its panel's input box in setpoint mode; Enter, which takes them, is
    // left to the caller, which sees them arrive.
    void enterSetValues(const std::vector<std::pair<int, int>>& values) const
    {
        // The display panels, which take a click in setpoint mode.
        static const std::map<int, QPoint> panels = {
            {Velocor::pAccelerationProfile, {15, 17}},
            {Velocor::pBrakingProfile, {39, 17}},
            {Velocor::pRevolutions, {81, 17}},
            {Velocor::pCentrifugationTime, {139, 17}},
        };
        for (const auto& [parameter, value] : values) {
            const QString title = QString::fromLatin1(Velocor::Parameter[size_t(parameter)].name);
            // Set is disabled in setpoint mode, and a panel opens its box only in setpoint
            // mode; the open box holds back clicks on the panel. So both may be given again
            // until the box shows.
            ASSERT_TRUE(repeatUntil(
                [&] {
                    press(setKey);
                    press(panels.at(parameter));
                },
                [&] { return !windowsOfVelocor(title).isEmpty(); }, deadline))
                << "no box \"" << title.toStdString() << "\" opened" << shownNames().toStdString();
            answerInputBox(title, QString::number(value));
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

private:
    static inline const QString barcodeBox = QStringLiteral("Barcode to send ...");
    static inline const QString down = QStringLiteral("Down");

    static std::pair<int, int> menuPosition(const QString& barcode)
    {
        const QList<Velocor::tBarcodeGroup> groups = Velocor::barcodeMenuGroups();
        for (int group = 0; group < groups.size(); ++group) {
            if (const qsizetype item = groups[group].barcodes.indexOf(barcode); item >= 0)
                return {group, int(item)};
        }
        return {-1, -1};
    }

    // This Velocor's visible windows, those with that title when one is given.
    QStringList windowsOfVelocor(const QString& title = QString()) const
    {
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(window.process)};
        // Both conditions, where xdotool would take either.
        if (!title.isEmpty())
            arguments << QStringLiteral("--all") << QStringLiteral("--name")
                      << u'^' + QRegularExpression::escape(title) + u'$';
        return xdotool(arguments).split(u'\n', Qt::SkipEmptyParts);
    }

    // The reader's menu and the group's menu beside it: Qt names a window without a title
    // of its own after the program, in the one name property that a search does not read.
    int menusShown() const
    {
        const QStringList shown = windowsOfVelocor();
        return int(std::count_if(shown.begin(), shown.end(), [&](const QString& id) {
            return xdotool({QStringLiteral("getwindowname"), id}) == QLatin1String("Velocor");
        }));
    }

    // Opens the reader's menu and lets `choose` work it, once more from the start when the
    // menu closed before it was done (a click given again for a menu that was only slow to
    // open closes it), until `done` holds or `choose` has chosen.  Menus that a choice left
    // open (one that read no menu for a moment and gave up) close with Escape: nothing else
    // closes them.
    void workReaderMenu(const std::function<bool()>& choose, const std::function<bool()>& done) const
    {
        while (!done()) {
            ASSERT_TRUE(repeatUntil(
                [&] {
                    if (menusShown() > 0)
                        keys({QStringLiteral("Escape")});
                },
                [&] { return done() || menusShown() == 0; }, deadline, 2000))
                << "the reader's menu stayed open" << shownNames().toStdString();
            ASSERT_TRUE(
                repeatUntil([&] { press(readerKey); }, [&] { return done() || menusShown() > 0; }, deadline))
                << "the reader's menu did not open" << shownNames().toStdString();
            if (done() || choose())
                return;
            qInfo("the reader's menu of Velocor %lld closed before the choice: opened again", window.process);
        }
    }

    // The key goes to the open menus again while `effect` has not shown; false when the
    // menus closed without it.
    bool giveKeyToMenus(const QString& key, const std::function<bool()>& effect) const
    {
        repeatUntil(
            [&] {
                if (menusShown() > 0)
                    keys({key});
            },
            [&] { return effect() || menusShown() == 0; }, deadline);
        return effect();
    }

    void keys(const QStringList& names) const
    {
        if (!names.isEmpty())
            xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
                    << names);
    }

    // The box takes the keyboard; what it holds is replaced by the text, so that it may be
    // typed again while the box stays open.
    void answerInputBox(const QString& title, const QString& text) const
    {
        answerBox(
            title,
            [&] {
                xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            },
            [&] { return windowsOfVelocor(title).isEmpty(); });
    }

    // Once the box with that title is open, it takes the keyboard and the answer, which is
    // given again while the box stays open and `done` does not hold.
    void answerBox(const QString& title, const std::function<void()>& answer, const std::function<bool()>& done) const
    {
        QStringList boxes;
        ASSERT_TRUE(waitForWindows([&] { return !(boxes = windowsOfVelocor(title)).isEmpty(); }))
            << "no box \"" << title.toStdString() << "\" opened" << shownNames().toStdString();
        const QString box = boxes.first();
        ASSERT_TRUE(repeatUntil(
            [&] {
                if (!windowsOfVelocor(title).contains(box))
                    return;
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
                answer();
            },
            done, deadline))
            << "the box \"" << title.toStdString() << "\" stayed open" << shownNames().toStdString();
    }

    // Windows of another process come and go without an event here: a tick wakes the loop.
    bool waitForWindows(const std::function<bool()>& done) const
    {
        return waitUntil(atMostEvery(100, done), int(deadline.remainingTime()), 100);
    }

    QString shownNames() const
    {
        QString names;
        for (const QString& id : windowsOfVelocor())
            names += QStringLiteral(" [") + xdotool({QStringLiteral("getwindowname"), id}) + u']';
        return names;
    }

    QString xdotool(const QStringList& arguments) const { return xServer.xdotool(arguments); }

    const TPrivateXServer& xServer;
    TVelocorWindow window;
    QDeadlineTimer deadline;
};
