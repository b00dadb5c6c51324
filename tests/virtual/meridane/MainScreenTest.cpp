// Meridane's window with the build's screen pictures: the command line, the pictures and
// extras of each state, touch keys clicked with the mouse, the menu, and the end message.
#include "tests/support/MessageTestKit.h"
#include "tests/support/WindowPictures.h"

#include "comm/BroadcastKey.h"
#include "virtual/meridane/JpegPictures.h"
#include "virtual/meridane/MainScreen.h"
#include "virtual/meridane/MeridaneScreensClass.h"
#include "virtual/meridane/ProgramShell.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace Meridane;

namespace {

// Adjacent string literals join, so the build macro must expand to a string literal. The picture
// files are read from the build's binary folder.
const QString pictureFolder = QStringLiteral(QUORLANE_BIN_DIR "/MeridaneScreens");

class TRecordingShell final : public TProgramShell
{
public:
    void endProgram() override { ++ends; }
    int ends = 0;
};

class MainScreen : public ::testing::Test
{
protected:
    // Builds the window on the recording shell, runs FormShow and then shows the window. The
    // caller owns it through the unique_ptr, which destroys it at the end of the test or case.
    std::unique_ptr<TWndMainScreen> open(const QStringList& parameters)
    {
        auto window = std::make_unique<TWndMainScreen>(parameters, shell, pictureFolder);
        window->FormShow();
        window->show();
        return window;
    }

    // A click at a point of the picture, as the mouse gives it.
    static void touch(TWndMainScreen& window, const QPoint& point)
    {
        // The clicks go to the QLabel named "Picture", and the point is taken in that label's
        // coordinates.
        auto* picture = window.findChild<QLabel*>(QStringLiteral("Picture"));
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, point);
    }

    // The centre of the touch area of the shown picture that raises the event.
    static QPoint keyOf(const TWndMainScreen& window, int event)
    {
        // Finds the shown picture's entry by name and returns the centre of the first area with
        // that event, using integer division: an area from 100 to 200 across and 300 to 340 down
        // gives (150, 320). Without such an area it records a non-fatal failure and returns (0,
        // 0), and the following click still happens.
        for (const TScreenPicture& screen : screenPictures()) {
            if (screen.name != window.shownPicture())
                continue;
            for (const TTouchArea& area : screen.areas) {
                if (area.event == event)
                    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
            }
        }
        ADD_FAILURE() << "no key for event " << event << " on " << window.shownPicture().toStdString();
        return {};
    }

    TRecordingShell shell;
};

// Collects the overlay names and all screen names, and checks that every touch area lies inside
// its picture. Right and bottom must be below the size, so the bounds count as inclusive pixel
// positions.
TEST(ScreenPictures, EveryPictureOfTheBuildIsAJpegOfItsSizeWithItsKeysInside)
{
    QStringList names = overlayPictures();
    for (const TScreenPicture& screen : screenPictures()) {
        names.append(screen.name);
        for (const TTouchArea& area : screen.areas) {
            EXPECT_TRUE(area.left >= 0 && area.right < pictureWidth && area.top >= 0 &&
                        area.bottom < pictureHeight)
                << screen.name.toStdString();
        }
    }
    // The build must hold exactly 41 screen pictures.
    EXPECT_EQ(screenPictures().size(), 41u);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Each name maps to <folder>/<name>.jpg. A file that cannot be opened ends the test at
        // that name.
        QFile file(pictureFolder + QLatin1Char('/') + name + QStringLiteral(".jpg"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // FF D8 is the JPEG start-of-image marker. Every picture must be pictureWidth wide;
        // overlays must be overlayHeight tall and all other pictures pictureHeight.
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
        const QImage image = decodeJpeg(bytes);
        const bool overlay = overlayPictures().contains(name);
        EXPECT_EQ(image.size(), QSize(pictureWidth, overlay ? overlayHeight : pictureHeight));
    }
}

TEST(Jpeg, ADamagedPictureGivesNoImageAndARoundTripKeepsTheSize)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray jpeg = encodeJpeg(image, 90);
    const QImage back = decodeJpeg(jpeg);
    EXPECT_EQ(back.size(), image.size());
    // JPEG is lossy, so the decoded colour only has to come within 8 of the original, checked in
    // the green channel of one pixel.
    EXPECT_LT(std::abs(back.pixelColor(5, 5).green() - QColor(Qt::darkCyan).green()), 8);
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // Empty bytes, plain text, and a JPEG cut to its first 40 bytes must each decode to a null
    // image.
    const Case damaged[] = {
        {"empty", {}},
        {"not a JPEG", "plain text, no picture"},
        {"cut after the header", jpeg.left(40)},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodeJpeg(c.bytes).isNull());
    }
    // Encoding a null image yields no bytes.
    EXPECT_TRUE(encodeJpeg(QImage(), 90).isEmpty());
}

TEST_F(MainScreen, TheCommandLineGivesHostAndInstrumentElseTheDeviceConfigurationIsOffered)
{
    struct Case
    {
        const char* name;
        QStringList parameters;
        QString host;
        qint64 instrument;
        bool configuration;
    };
    const Case cases[] = {
        {"started by the main program",
         {QStringLiteral("4242,17,10.0.0.7")},
         QStringLiteral("10.0.0.7"),
         17,
         false},
        {"started by hand", {}, QStringLiteral("127.0.0.0"), 0, true},
        {"two items", {QStringLiteral("4242,17")}, QStringLiteral("127.0.0.0"), 0, true},
        {"two parameters",
         {QStringLiteral("4242,17,h"), QStringLiteral("x")},
         QStringLiteral("127.0.0.0"),
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open(c.parameters);
        EXPECT_EQ(window->windowTitle(), c.host);
        EXPECT_EQ(window->instrumentId(), c.instrument);
        EXPECT_EQ(window->deviceConfigurationShown(), c.configuration);
        // Whatever the command line, the window opens in state 0 with the switched-off picture.
        EXPECT_EQ(window->stateMachine().state(), 0);
        EXPECT_EQ(window->shownPicture(), QStringLiteral("PicGmpDeviceIsSwitchedOff"));
    }
}

TEST_F(MainScreen, OnlyItsStarterEndsIt)
{
    TMessageInbox starter;
    TMessageInbox stranger;
    // The starter's handle is the first item of the command line.
    auto window = open({QStringLiteral("%1,7,10.0.0.7").arg(starter.handle())});
    // Neither the stranger's EndDeviceProgram nor the starter's EndInterface ends the program.
    // processEvents lets both be handled before the count is checked.
    stranger.send(window->OwnHandle(), quint32(BroadcastKey::EndDeviceProgram));
    starter.send(window->OwnHandle(), quint32(BroadcastKey::EndInterface));
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.ends, 0);
    // Sent to handle 0 instead of the window's own handle, the starter's EndDeviceProgram still
    // ends it. waitUntil polls until the count reaches 1.
    starter.send(0, quint32(BroadcastKey::EndDeviceProgram));
    EXPECT_TRUE(waitUntil([&] { return shell.ends == 1; }));

    // Started by hand, it has no starter to listen to.
    auto byHand = open({});
    // The count stays at 1 from the first window, so the window started by hand ignores the
    // message.
    starter.send(byHand->OwnHandle(), quint32(BroadcastKey::EndDeviceProgram));
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.ends, 1);
}

TEST_F(MainScreen, TouchKeysAndBarcodesWalkThroughAWholeRunAndEachScreenIsSaved)
{
    auto window = open({QStringLiteral("0,7,10.0.0.7")});
    TScreenStateMachine& machine = window->stateMachine();
    std::set<QString> saved;
    // Saves each distinct picture once: set::insert reports in .second whether the name was new.
    auto save = [&] {
        if (saved.insert(window->shownPicture()).second) {
            EXPECT_TRUE(saveWindowPicture(*window, QStringLiteral("meridane-") + window->shownPicture()));
        }
    };
    save();
    // Switching on leads to state 1 with a boot time-out. Calling TimeoutTimer directly ends it,
    // reaching state 2 without waiting.
    window->MainsSwitchOnClick();
    save();
    window->TimeoutTimer();
    ASSERT_EQ(machine.state(), 2);
    save();
    // Beside a key nothing happens; on it the loading begins.
    touch(*window, QPoint(99, 385));
    EXPECT_EQ(machine.state(), 2);
    touch(*window, keyOf(*window, evStartProcess));
    EXPECT_EQ(machine.state(), 3);
    save();
    // Loading goes through an unknown user barcode, then a known user, an unknown program and then
    // a known program, reaching the first sample screen, state 9.
    window->UserBarcodeClick(evUserOther);
    save();
    window->UserBarcodeClick(evUserKnown);
    save();
    window->ProcessBarcodeClick(evProgramOther);
    save();
    window->ProcessBarcodeClick(evProgramKnown);
    ASSERT_EQ(machine.state(), 9);
    // Six sample barcodes differ in their last digit. After the second, scanning the first again
    // shows the repeat screen with that barcode as the product text; the third and later samples
    // still go on by the count.
    for (int n = 1; n <= 6; ++n) {
        save();
        window->SampleBarcodeClick(QStringLiteral("375204437584570%1").arg(n));
        if (n == 2) {
            window->SampleBarcodeClick(QStringLiteral("3752044375845701"));
            EXPECT_EQ(window->productBarcodeText(), QStringLiteral("3752044375845701"));
            save();
        }
    }
    ASSERT_EQ(machine.state(), 16);
    save();
    touch(*window, keyOf(*window, evBack));
    save();
    touch(*window, keyOf(*window, evCloseDoor));
    ASSERT_EQ(machine.state(), 18);
    save();
    touch(*window, keyOf(*window, evDoorStop));
    ASSERT_EQ(machine.state(), 20);
    save();
    // From state 20, closing the door starts a door time-out. Firing it leaves the door closed
    // without a run, state 21.
    touch(*window, keyOf(*window, evCloseDoor));
    window->TimeoutTimer();
    ASSERT_EQ(machine.state(), 21);
    save();
    // Close-and-start begins the run: state 23, with the progress bar shown.
    touch(*window, keyOf(*window, evCloseDoorAndStart));
    ASSERT_EQ(machine.state(), 23);
    EXPECT_TRUE(window->progressVisible());
    // Each run-timer tick adds 10 to the progress, so five ticks give 50. Six more make eleven,
    // the tick that ends the run in state 24 and hides the bar.
    for (int tick = 0; tick < 5; ++tick)
        window->RunTimerTimer();
    EXPECT_EQ(window->progressValue(), 50);
    save();
    for (int tick = 0; tick < 6; ++tick)
        window->RunTimerTimer();
    ASSERT_EQ(machine.state(), 24);
    EXPECT_FALSE(window->progressVisible());
    save();
    // Unloading asks for the user, unknown and then known. Without the PIN option a known user
    // leads straight to state 30, and its time-out leads to the result codes, state 31.
    touch(*window, keyOf(*window, evStart));
    window->UserBarcodeClick(evUserOther);
    save();
    window->UserBarcodeClick(evUserKnown);
    ASSERT_EQ(machine.state(), 30);
    save();
    window->TimeoutTimer();
    ASSERT_EQ(machine.state(), 31);
    save();
    // Only the second sample item stays for choosing a sample's result.
    for (std::size_t i = 0; i < window->sampleItems().size(); ++i)
        EXPECT_EQ(window->sampleItems()[i]->isEnabled(), i == 1) << i;
    // The sequence is an unknown run result, a sample barcode, an unknown and then a known sample
    // result, and run results unknown and then known, reaching state 37.
    window->RunResultClick(evRunResultOther);
    save();
    window->SampleBarcodeClick(QStringLiteral("3752044375845702"));
    save();
    window->SampleResultClick(evSampleResultOther);
    save();
    window->SampleResultClick(evSampleResultKnown);
    save();
    window->RunResultClick(evRunResultOther);
    save();
    window->RunResultClick(evRunResultKnown);
    ASSERT_EQ(machine.state(), 37);
    save();
    // Back from state 37 returns to loading, state 3, and enables every sample item again.
    touch(*window, keyOf(*window, evBack));
    EXPECT_EQ(machine.state(), 3);
    for (QAction* item : window->sampleItems())
        EXPECT_TRUE(item->isEnabled());
}

TEST_F(MainScreen, PinAdministratorAndTheOverlaysWithoutALoadingUserAreSaved)
{
    auto window = open({});
    TScreenStateMachine& machine = window->stateMachine();
    // Turns the PIN on and the loading user off; the second must show in the options.
    window->DeviceOptionsClick(TScreenStateMachine::optPin);
    window->DeviceOptionsClick(TScreenStateMachine::optUserLoading);
    EXPECT_FALSE(machine.options().userIdentificationWhenLoading);

    // walkTo sets the state directly, skipping the transitions that would lead there, and returns
    // the picture then shown.
    auto walkTo = [&](int state) {
        machine.setState(state);
        return window->shownPicture();
    };
    struct Case
    {
        int state;
        const char* overlay;
    };
    // State 17 has the light overlay, state 9 the dark one, and states 3 and 41 none. An empty
    // expected text means that no overlay is shown.
    const Case overlays[] = {
        {17, "PicGmpUnknownUserOverlayLight"}, {9, "PicGmpUnknownUserOverlayDark"}, {3, ""}, {41, ""}};
    for (const Case& c : overlays) {
        SCOPED_TRACE(c.state);
        walkTo(c.state);
        EXPECT_EQ(window->shownOverlay(), QLatin1String(c.overlay));
        if (!window->shownOverlay().isEmpty())
            saveWindowPicture(*window, QStringLiteral("meridane-overlay-") + window->shownOverlay());
    }

    std::set<QString> saved;
    auto save = [&] {
        if (saved.insert(window->shownPicture()).second) {
            EXPECT_TRUE(saveWindowPicture(*window, QStringLiteral("meridane-") + window->shownPicture()));
        }
    };
    // With the PIN option on, a known unloading user leads to the PIN screen, state 27. Entering a
    // PIN and confirming reach state 29.
    walkTo(25);
    save();
    window->UserBarcodeClick(evUserKnown);
    ASSERT_EQ(machine.state(), 27);
    save();
    touch(*window, keyOf(*window, evPinEntered));
    save();
    touch(*window, keyOf(*window, evConfirm));
    ASSERT_EQ(machine.state(), 29);
    save();
    // A time-out of the PIN request returns to the user.
    touch(*window, keyOf(*window, evBack));
    // Back from 29 leads to 27, and that screen's time-out is what returns to 25.
    window->TimeoutTimer();
    EXPECT_EQ(machine.state(), 25);

    walkTo(30);
    save();
    walkTo(26);
    save();
    // From loading screen 6 the administrator key opens state 38. PIN and confirm reach 40, back
    // returns to 38, and confirm alone then goes to 41.
    walkTo(6);
    touch(*window, keyOf(*window, evAdministrator));
    ASSERT_EQ(machine.state(), 38);
    save();
    touch(*window, keyOf(*window, evPinEntered));
    save();
    touch(*window, keyOf(*window, evConfirm));
    ASSERT_EQ(machine.state(), 40);
    save();
    touch(*window, keyOf(*window, evBack));
    touch(*window, keyOf(*window, evConfirm));
    ASSERT_EQ(machine.state(), 41);
    save();
    // Logging out passes through state 42 and, with the loading user off, ends in state 6.
    touch(*window, keyOf(*window, evAdminLogOut));
    save();
    touch(*window, keyOf(*window, evLogOut));
    EXPECT_EQ(machine.state(), 6);
    // The loading user goes back on before states 6, 8 and 11 are saved.
    window->DeviceOptionsClick(TScreenStateMachine::optUserLoading);
    for (int state : {6, 8, 11}) {
        walkTo(state);
        save();
    }
    // Switching off returns to state 0 from the end of the administrator walk.
    window->MainsSwitchOffClick();
    EXPECT_EQ(machine.state(), 0);
}

TEST_F(MainScreen, TheDeviceConfigurationShowsItsOptionsAndKeepsPinAndResultsWithTheUnloadingUser)
{
    auto window = open({});
    QMenu* configuration = nullptr;
    // The configuration submenu is found by its item text, so renaming the item breaks this
    // lookup.
    for (QAction* item : window->popupMenu().actions()) {
        if (item->text() == QStringLiteral("Device configuration"))
            configuration = item->menu();
    }
    ASSERT_NE(configuration, nullptr);
    const QList<QAction*> options = configuration->actions();
    ASSERT_EQ(options.size(), 4);
    // The checked states are read in menu order. Their pattern of on, on, off, on matches the
    // TDeviceOptions defaults.
    auto checks = [&] {
        return std::vector<bool>{options[0]->isChecked(), options[1]->isChecked(), options[2]->isChecked(),
                                 options[3]->isChecked()};
    };
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, false, true}));
    // Triggering the second option unchecks it and the fourth and disables the third and fourth.
    // Triggering it again enables the third once more.
    options[1]->trigger();
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(options[2]->isEnabled());
    EXPECT_FALSE(options[3]->isEnabled());
    options[1]->trigger();
    EXPECT_TRUE(options[2]->isEnabled());
}

} // namespace
