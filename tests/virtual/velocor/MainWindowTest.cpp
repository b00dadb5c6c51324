// The window: start-up handshake, messages with Bridgmar, closing, the barcode reader
// and the set-value editor.
#include "virtual/velocor/Zf_main.h"

#include "tests/support/MessageTestKit.h"
#include "tests/support/VelocorTestKit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace Velocor;

namespace {

// The tests compare the shell's recorded error boxes with these texts word for word.
const QString manualStartText = QStringLiteral("The virtual Velocor cannot be started manually!");
const QString invalidHandleText = QStringLiteral("An exception occurred while starting the virtual Velocor!");
const QString noConnectionText =
    QStringLiteral("The virtual Velocor could not connect to the fieldbus interface!");

// Every barcode item of the menu, with its group's caption.
std::vector<std::pair<QString, QAction*>> barcodeItems(QMenu& menu)
{
    // Only actions that carry a submenu are walked, so top-level items such as "Manual barcode
    // input" are left out. Each item is paired with its submenu's title, in menu order.
    std::vector<std::pair<QString, QAction*>> items;
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            for (QAction* item : action->menu()->actions())
                items.emplace_back(action->text(), item);
        }
    }
    return items;
}

// Counts the menus shown while it lives; every menu but the expected one is closed as soon
// as it shows.
class TShownMenus : public QObject
{
public:
    // The filter is installed on the application, so it also sees the Show events of menus created
    // later. The destructor removes it so that later tests are not filtered.
    explicit TShownMenus(QMenu& expected) : expected(expected) { qApp->installEventFilter(this); }
    ~TShownMenus() override { qApp->removeEventFilter(this); }

    std::vector<QMenu*> menus;

protected:
    // Returns false, so the event still reaches the menu and the menu shows normally.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show) {
            menus.push_back(menu);
            // The close is queued rather than called, so the menu finishes showing, and may enter
            // its own loop, before the close runs and ends that loop.
            if (menu != &expected)
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMenu& expected;
};

} // namespace

TEST(VelocorStartUp, BadCommandLineShowsItsBoxAndEnds)
{
    // The first command-line word is taken as Bridgmar's messenger handle. No words gives the
    // manual-start box; words that are not a positive number, or are too large, give the
    // invalid-handle box.
    const std::pair<QStringList, QString> cases[] = {
        {{}, manualStartText},
        {{"abc"}, invalidHandleText},
        {{"12x"}, invalidHandleText},
        {{"-16"}, invalidHandleText},
        {{"0"}, invalidHandleText}, // would address every program
        {{"99999999999"}, invalidHandleText},
    };
    for (const auto& [parameters, text] : cases) {
        SCOPED_TRACE(parameters.join(u' ').toStdString());
        TScriptedShell shell;
        TWndMain wnd(parameters, shell);
        // In each case FormShow must show exactly one box, end the program once and leave the
        // window unconnected.
        wnd.FormShow();
        EXPECT_EQ(shell.errors, QStringList{text});
        EXPECT_EQ(shell.ended, 1);
        EXPECT_FALSE(wnd.isConnected());
    }
}

TEST(VelocorStartUp, GreetsBridgmarAndTakesItsAddressAndPlace)
{
    TMessageInbox bridgmar;
    // The greeting is answered under key 201: the text "2" is the place and the number 5 is the
    // bus address.
    bridgmar.respond = [&](const TReceivedMessage& m) { bridgmar.send(m.sender, 201, "2", 5); };
    TScriptedShell shell;
    TWndMain wnd({QString::number(bridgmar.handle())}, shell);
    wnd.FormShow();
    EXPECT_TRUE(wnd.isConnected());
    EXPECT_TRUE(shell.errors.isEmpty());
    EXPECT_EQ(shell.ended, 0);
    ASSERT_EQ(bridgmar.received.size(), 1u);
    EXPECT_EQ(bridgmar.received[0].key, 200);
    // The greeting goes out under key 200 with the window's own handle as its text.
    EXPECT_EQ(bridgmar.received[0].text, QByteArray::number(wnd.OwnHandle()));
    EXPECT_EQ(wnd.centrifuge().BusAddress(), 5);
    EXPECT_EQ(wnd.ordinal(), 2);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Virtual centrifuge  [Velocor K4]"));
}

// An answer from any messenger but Bridgmar's does not count.
TEST(VelocorStartUp, WithoutBridgmarsAnswerTimesOut)
{
    TMessageInbox bridgmar;
    TMessageInbox impostor;
    // The answer comes from a different inbox, so its sender is not the handle from the command
    // line. The window waits out its limit and shows the no-connection box.
    bridgmar.respond = [&](const TReceivedMessage& m) { impostor.send(m.sender, 201, "1", 5); };
    TScriptedShell shell;
    TWndMain wnd({QString::number(bridgmar.handle())}, shell);
    wnd.FormShow();
    EXPECT_FALSE(wnd.isConnected());
    EXPECT_EQ(shell.errors, QStringList{noConnectionText});
    EXPECT_EQ(shell.ended, 1);
}

class VelocorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the greeting (key 200) is answered, giving place 1 and address 5. Every later
        // message to Bridgmar stays in its inbox for nextWithKey.
        bridgmar.respond = [this](const TReceivedMessage& m) {
            if (m.key == 200)
                bridgmar.send(m.sender, 201, "1", 5);
        };
        wnd.FormShow();
        ASSERT_TRUE(wnd.isConnected());
    }

    // Hands a message to the window as if it had arrived, and lets its decode timer fire.
    void deliver(int key, const QByteArray& text, MessageHandle sender)
    {
        // TransmitterBroadcastMsg only keeps the message waiting. The decode timer's handler acts
        // on it, so both are called, in this order.
        wnd.TransmitterBroadcastMsg(text, 0, key, sender);
        wnd.DecodeTimerTimer();
    }

    QByteArray answerTo(const QByteArray& telegram)
    {
        deliver(210, telegram, bridgmar.handle());
        // Telegrams go out under key 210 and replies come back under key 211. A missing reply
        // becomes readable text, so a failed comparison says so.
        const auto answer = bridgmar.nextWithKey(211, 500);
        return answer ? answer->text : QByteArray("(no answer)");
    }

    // bridgmar and shell are declared before wnd, and members are built in declaration order. So
    // both exist when wnd's initializer uses them.
    TMessageInbox bridgmar;
    TScriptedShell shell;
    TWndMain wnd{{QString::number(bridgmar.handle())}, shell};
};

// A greeting answer without a usable address (1 to 30) and place changes nothing.
TEST_F(VelocorWindow, UnusableGreetingAnswersAreRefused)
{
    // Each case pairs a place text with an address number: addresses 0, 31, NaN and a huge
    // negative value, then places "x", "0" and empty.
    const std::pair<QByteArray, double> cases[] = {
        {"1", 0}, {"1", 31}, {"1", std::nan("")}, {"1", -1e300}, {"x", 7}, {"0", 7}, {"", 7},
    };
    for (const auto& [place, address] : cases) {
        SCOPED_TRACE(place.toStdString() + " " + std::to_string(address));
        wnd.TransmitterBroadcastMsg(place, address, 201, bridgmar.handle());
        wnd.DecodeTimerTimer();
        // Each refused answer leaves address 5 and place 1 from SetUp in force.
        EXPECT_EQ(wnd.centrifuge().BusAddress(), 5);
        EXPECT_EQ(wnd.ordinal(), 1);
    }
    // A usable answer after the refused ones is still taken: address 7, place 3.
    wnd.TransmitterBroadcastMsg("3", 7, 201, bridgmar.handle());
    wnd.DecodeTimerTimer();
    EXPECT_EQ(wnd.centrifuge().BusAddress(), 7);
    EXPECT_EQ(wnd.ordinal(), 3);
}

TEST_F(VelocorWindow, AnswersBridgmarsTelegrams)
{
    EXPECT_EQ(answerTo("05V"), "05v0815V99");
    EXPECT_EQ(answerTo("05W013"), "05w0131200D0000");
    EXPECT_EQ(answerTo("06K"), "(no answer)");
    // F0 gets no reply, yet it still inhibits the start.
    EXPECT_EQ(answerTo("05F0"), "(no answer)");
    EXPECT_TRUE(wnd.centrifuge().StatusFlagSet(sfStartInhibited));
}

// Messages from anyone but Bridgmar are dropped and do not replace the waiting one.
TEST_F(VelocorWindow, MessagesFromOthersAreDropped)
{
    TMessageInbox stranger;
    for (const int key : {210, 220, 201}) {
        SCOPED_TRACE(key);
        // Each round first queues Bridgmar's "05K", then a stranger's message under key 210, 220
        // or 201. One decode run must answer the "05K".
        wnd.TransmitterBroadcastMsg("05K", 0, 210, bridgmar.handle());
        wnd.TransmitterBroadcastMsg("05F0", 7, key, stranger.handle());
        wnd.DecodeTimerTimer();
        EXPECT_EQ(bridgmar.nextWithKey(211, 500)->text, "05k6");
    }
    // Had a stranger's message been taken, F0 would have inhibited the start, key 201 would have
    // moved the address to 7, and key 220 would have ended the program.
    EXPECT_FALSE(wnd.centrifuge().StatusFlagSet(sfStartInhibited));
    EXPECT_EQ(wnd.centrifuge().BusAddress(), 5);
    EXPECT_EQ(shell.ended, 0);
}

TEST_F(VelocorWindow, EndsAtBridgmarsWordWithoutAsking)
{
    // Key 220 from Bridgmar ends the program at once.
    deliver(220, {}, bridgmar.handle());
    EXPECT_EQ(shell.ended, 1);
    // A close after that asks no question and sends no closing message (key 202).
    wnd.close();
    EXPECT_TRUE(shell.questions.isEmpty());
    EXPECT_FALSE(bridgmar.nextWithKey(202, 200));
}

TEST_F(VelocorWindow, ClosingAsksAndTellsBridgmar)
{
    shell.answerYes = false;
    // Answering no keeps the window open, ends nothing and tells Bridgmar nothing.
    EXPECT_FALSE(wnd.close());
    EXPECT_EQ(shell.questions.size(), 1);
    EXPECT_EQ(shell.ended, 0);
    EXPECT_FALSE(bridgmar.nextWithKey(202, 200));

    shell.answerYes = true;
    EXPECT_TRUE(wnd.close());
    const auto closing = bridgmar.nextWithKey(202);
    ASSERT_TRUE(closing);
    // The closing message carries the bus address, 5 from SetUp.
    EXPECT_EQ(closing->text, "5");
    EXPECT_EQ(shell.ended, 1);
}

// A right click on the reader's picture opens its barcode menu and nothing else: two menus at
// once would leave the barcode menu deaf to the mouse.
TEST_F(VelocorWindow, ARightClickOnTheReaderOpensTheBarcodeMenuAlone)
{
    wnd.show();
    QWidget* reader = wnd.childAt(QPoint(250, 10));
    ASSERT_NE(reader, nullptr);
    // Every menu that shows is counted; any but the barcode menu is closed again at once,
    // so a second menu running a loop of its own ends it and the test goes on.
    TShownMenus shown(wnd.barcodeMenu());
    const QPoint at(10, 10);
    // Both the press and an explicit context-menu event reach the reader, since either could open
    // a menu. Only the barcode menu may show.
    QTest::mousePress(reader, Qt::RightButton, {}, at);
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, at, reader->mapToGlobal(at));
    QApplication::sendEvent(reader, &menuAsked);
    // A menu asked for through a posted event shows here.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), &wnd.barcodeMenu());
    EXPECT_EQ(shown.menus, std::vector<QMenu*>{&wnd.barcodeMenu()});
}

// Every fixed barcode of the menu is the next text-input answer.
TEST_F(VelocorWindow, BarcodeMenuItemsAreSent)
{
    const auto items = barcodeItems(wnd.barcodeMenu());
    QStringList sent;
    for (const auto& [group, item] : items) {
        // Triggering an item sends its barcode, and the bottom line shows "ACK". The W100 that
        // follows returns that barcode, so sent[i] matches items[i].
        item->trigger();
        EXPECT_EQ(wnd.centrifuge().bottomLine(), QStringLiteral("ACK"));
        sent.append(QString::fromLatin1(answerTo("05W100")));
    }
    // Collects, in menu order, the replies whose item belongs to the named group, and compares
    // them with "05w1001" followed by each expected barcode.
    const auto expectGroup = [&](const char* group, const QStringList& barcodes) {
        QStringList answers;
        for (int i = 0; i < int(items.size()); ++i) {
            if (items[i].first == QLatin1String(group))
                answers.append(sent[i]);
        }
        QStringList expected;
        for (const QString& barcode : barcodes)
            expected.append(QStringLiteral("05w1001") + barcode);
        EXPECT_EQ(answers, expected) << group;
    };
    expectGroup("User ID",
                {"USR000", "USR001", "USR002", "USR003", "USR004", "USR005", "USR006", "USR007", "USR008"});
    expectGroup("Process ID",
                {"PRG001", "PRG002", "PRG003", "PRG004", "PRG005", "PRG006", "PRG007", "PRG008"});
    expectGroup("Run result codes", {"RRC001", "RRC002", "RRC003", "RRC004"});
    expectGroup("Blood bag result code", {"BRC001", "BRC002", "BRC003", "BRC004"});
    expectGroup("Special purpose", {"ABBR", "ENDE", "NONE", "PTMP", "TEST", "WDHL"});
    // Blood bag IDs are only counted: there must be 15.
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](const auto& i) { return i.first == "Blood bag ID"; }),
        15);
    EXPECT_EQ(wnd.barcodeMenu().actions().last()->text(), QStringLiteral("Manual barcode input"));
}

TEST_F(VelocorWindow, ManualBarcodeWhileTheUserBarcodeIsHidden)
{
    answerTo("05L1");
    // The input box returns this queued text in place of a typed entry.
    shell.inputs = {QStringLiteral("ABCDEFGHIJKL")};
    wnd.BCLClick(QStringLiteral("Manual barcode input"));
    ASSERT_EQ(shell.inputRequests.size(), 1u);
    EXPECT_EQ(shell.inputRequests[0].caption, QStringLiteral("Barcode to send ..."));
    EXPECT_EQ(shell.inputRequests[0].prompt, QStringLiteral("Please enter the barcode to be transmitted"));
    // The box's limit of 23 matches the reader's buffer.
    EXPECT_EQ(shell.inputRequests[0].maxLength, 23);
    // With the user barcode hidden, the top line shows twelve asterisks for the twelve characters,
    // while W100 still returns the text.
    EXPECT_EQ(wnd.centrifuge().topLine(), QStringLiteral("************"));
    EXPECT_EQ(answerTo("05W100"), "05w1001ABCDEFGHIJKL");

    // Cancel sends nothing; a locked reader takes nothing.
    wnd.BCLClick(QStringLiteral("Manual barcode input"));
    EXPECT_EQ(answerTo("05W100"), "05w1000");
    // Once S0 has locked the reader, neither a menu barcode nor a manual one reaches it. The
    // manual item does not even open the box, as the request count stays at 2.
    answerTo("05S0");
    wnd.BCLClick(QStringLiteral("PRG001"));
    wnd.BCLClick(QStringLiteral("Manual barcode input"));
    EXPECT_EQ(shell.inputRequests.size(), 2u);
    EXPECT_EQ(answerTo("05W100"), "05w1000");
}

TEST_F(VelocorWindow, SetValueEditorOnThePanels)
{
    // While the centrifuge is off, a click on the panel opens no editor.
    wnd.PanBSLClick(TWndMain::PanDZH); // off: no editor
    EXPECT_TRUE(shell.inputRequests.empty());
    // Switching on and entering setpoint mode lets the panels open their editors.
    wnd.OnBtnClick();
    wnd.SetBtnClick();
    // The three clicks use three answers: "fast" is refused with the not-a-number box, "1500" is
    // taken, and nullopt cancels the time editor.
    shell.inputs = {QStringLiteral("fast"), QStringLiteral("1500"), std::nullopt};
    wnd.PanBSLClick(TWndMain::PanDZH);
    wnd.PanBSLClick(TWndMain::PanDZH);
    wnd.PanBSLClick(TWndMain::PanTIM);
    ASSERT_EQ(shell.inputRequests.size(), 3u);
    EXPECT_EQ(shell.inputRequests[0].caption, QStringLiteral("Revolutions"));
    EXPECT_EQ(shell.inputRequests[0].prompt, QStringLiteral("Please enter a new setpoint value !"));
    // The editor opens with the current set speed, 1100.
    EXPECT_EQ(shell.inputRequests[0].value, QStringLiteral("1100"));
    EXPECT_EQ(shell.inputRequests[2].caption, QStringLiteral("Centrifugation time"));
    EXPECT_EQ(shell.errors, QStringList{QStringLiteral("Entered string is not a plain number !")});
    // Enter commits the edited values and leaves setpoint mode.
    wnd.EnterBtnClick();
    EXPECT_EQ(wnd.centrifuge().setValue(pRevolutions), 1500);
    EXPECT_EQ(wnd.centrifuge().setValue(pCentrifugationTime), 2); // Cancel kept the value
    EXPECT_FALSE(wnd.centrifuge().setpointMode());
}
