#pragma once

#include "tests/support/FieldbusRoadHarness.h"
#include "tests/support/MessageTestKit.h"
#include "tests/support/PrivateXServer.h"

#include "virtual/velocor/Zf_Type.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

// A person at one Velocor: presses its keys, enters set values through its editor and
// scans barcodes with its reader, choosing them from the reader's menu, or typing what the
// menu lacks.  The main program's event loop keeps running while the person waits for a
// window to open or close.
class TVelocorOperator
{
public:
    TVelocorOperator(const TPrivateXServer& xServer, TVelocorWindow window)
        : xServer(xServer), window(std::move(window))
    {}

    void press(QPoint key) const { clickVelocorKey(xServer, window, key); }

    // The keyboard goes down to the barcode's group in the reader's menu, into the group
    // and down to the barcode.
    void scan(const QString& barcode) const
    {
        const auto [group, item] = menuPosition(barcode);
        ASSERT_GE(group, 0) << barcode.toStdString() << " is not in the reader's menu";
        QStringList keys = QStringList(group + 1, QStringLiteral("Down")) << QStringLiteral("Right");
        keys << QStringList(item, QStringLiteral("Down"));
        chooseFromReaderMenu(keys);
        ASSERT_TRUE(waitForWindows([&] { return windowsOfVelocor() == QStringList{window.id}; }))
            << "the reader's menu stayed open" << shownNames().toStdString();
    }

    // "Manual barcode input", below the groups, for what the menu does not offer.
    void enterBarcode(const QString& barcode) const
    {
        chooseFromReaderMenu(QStringList(Velocor::barcodeMenuGroups().size() + 1, QStringLiteral("Down")));
        if (!::testing::Test::HasFatalFailure())
            answerInputBox(QStringLiteral("Barcode to send ..."), barcode);
    }

    // Set, each value into its panel's input box, Enter.
    void enterSetValues(const std::vector<std::pair<int, int>>& values) const
    {
        // The display panels, which take a click in setpoint mode.
        static const std::map<int, QPoint> panels = {
            {Velocor::pAccelerationProfile, {15, 17}},
            {Velocor::pBrakingProfile, {39, 17}},
            {Velocor::pRevolutions, {81, 17}},
            {Velocor::pCentrifugationTime, {139, 17}},
        };
        press(setKey);
        for (const auto& [parameter, value] : values) {
            press(panels.at(parameter));
            answerInputBox(QString::fromLatin1(Velocor::Parameter[size_t(parameter)].name),
                           QString::number(value));
            if (::testing::Test::HasFatalFailure())
                return;
        }
        press(enterKey);
    }

private:
    static std::pair<int, int> menuPosition(const QString& barcode)
    {
        const QList<Velocor::tBarcodeGroup> groups = Velocor::barcodeMenuGroups();
        for (int group = 0; group < groups.size(); ++group) {
            if (const qsizetype item = groups[group].barcodes.indexOf(barcode); item >= 0)
                return {group, int(item)};
        }
        return {-1, -1};
    }

    QStringList windowsOfVelocor() const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(window.process)})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // The menu opens below the reader's picture and takes the keyboard.
    void chooseFromReaderMenu(const QStringList& keys) const
    {
        const qsizetype before = windowsOfVelocor().size();
        press(readerKey);
        ASSERT_TRUE(waitForWindows([&] { return windowsOfVelocor().size() > before; }))
            << "the reader's menu did not open";
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
                << keys << QStringLiteral("Return"));
    }

    // The box takes the keyboard; what it holds is replaced by the text.
    void answerInputBox(const QString& title, const QString& text) const
    {
        QStringList boxes;
        ASSERT_TRUE(waitForWindows([&] { return !(boxes = xServer.windowsNamed(title)).isEmpty(); }))
            << "no box \"" << title.toStdString() << "\" opened" << shownNames().toStdString();
        xdotool({QStringLiteral("windowfocus"), boxes.first()});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(waitForWindows([&] { return xServer.windowsNamed(title).isEmpty(); }))
            << "the box \"" << title.toStdString() << "\" stayed open" << shownNames().toStdString();
    }

    // Windows of another process come and go without an event here: a tick wakes the loop.
    static bool waitForWindows(const std::function<bool()>& done) { return waitUntil(done, 5000, 100); }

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
};
