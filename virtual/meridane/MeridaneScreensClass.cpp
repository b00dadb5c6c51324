/*
 * Holds the fixed table of screen pictures and their touch areas, and maps a state to its picture
 * and overlay and a touch point to an event. buildPictures runs once, on the first call of
 * screenPictures, and every lookup reads that one list. pictureIndexOfState indexes it by state,
 * and touchEventAt finds a picture by name before testing its areas. The last number of each touch
 * area is a TScreenEvent value, e.g. 22 is evBack and 23 is evAdministrator.
 */
#include "virtual/meridane/MeridaneScreensClass.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace Meridane {

namespace {

// Touch areas shared by several pictures.
const std::vector<TTouchArea> loadingKeys = {{15, 115, 255, 285, 22}, {120, 220, 255, 285, 23}};
// Event 24 (evPinEntered) lies above the cancel (25) and confirm (26) keys; emptyPinKeys has only
// the last two.
const std::vector<TTouchArea> pinKeys = {
    {20, 115, 325, 350, 25}, {125, 220, 325, 350, 26}, {160, 220, 275, 300, 24}};
const std::vector<TTouchArea> emptyPinKeys = {{20, 115, 325, 350, 25}, {125, 220, 325, 350, 26}};
const std::vector<TTouchArea> wrongPinKeys = {{15, 115, 235, 263, 22}};
const std::vector<TTouchArea> doorMovingKeys = {{15, 225, 235, 260, 19}};

std::vector<TScreenPicture> buildPictures()
{
    // The stored name gets the "PicGmp" prefix; a picture given no areas takes no touches, so
    // touchEventAt gives -1 on it.
    auto picture = [](const char* name, std::vector<TTouchArea> areas = {}) {
        return TScreenPicture{QStringLiteral("PicGmp") + QLatin1String(name), std::move(areas)};
    };
    std::vector<TScreenPicture> pictures = {
        picture("DeviceIsSwitchedOff"),
        picture("DeviceIsBooting"),
        picture("ProcessNotStarted", {{100, 140, 380, 390, 2}}),
        picture("BarcodeUserLoading", loadingKeys),
        picture("BarcodeUserLoadingUnknown", loadingKeys),
        picture("BarcodeProcessAfterUser"),
        picture("BarcodeProcessFirstStep", loadingKeys),
        picture("BarcodeProcessAfterUserUnknown"),
        picture("BarcodeProcessFirstStepUnknown", loadingKeys),
    };
    // The six sample screens take indices 9 to 14; the QByteArray from toLatin1 lives to the end
    // of the statement, long enough for the lambda to build the name.
    for (int sample = 1; sample <= 6; ++sample)
        pictures.push_back(picture(QStringLiteral("BarcodeProduct%1").arg(sample).toLatin1().constData()));
    // Indices go on from 15 in this order, and pictureIndexOfState depends on it: inserting a
    // picture here shifts the picture of every later state.
    const std::vector<TScreenPicture> rest = {
        picture("BarcodeProductAlreadyListed"),
        picture("BarcodeComplete", {{15, 115, 240, 265, 22}}),
        picture("MainScreenBeforeClosingDoor", {{45, 115, 320, 360, 20}, {121, 190, 320, 360, 17}}),
        picture("DoorMovingBeforeStart", doorMovingKeys),
        picture("DoorStoppedBeforeStart", {{45, 115, 320, 360, 17}, {121, 190, 320, 360, 18}}),
        picture("MainScreenBeforeStart", {{45, 115, 320, 360, 20}, {121, 190, 320, 360, 18}}),
        picture("MainScreenRunningBlurred"),
        picture("MainScreenCompleted", {{50, 190, 320, 360, 18}}),
        picture("BarcodeUserOpenDoor"),
        picture("BarcodeUserOpenDoorUnknown"),
        picture("DoorOpenPinRequest", pinKeys),
        picture("DoorOpenPinRequestEmpty", emptyPinKeys),
        picture("DoorOpenWrongPin", wrongPinKeys),
        picture("DoorMovingAfterRun", doorMovingKeys),
        picture("BarcodeNoResultEntered"),
        picture("BarcodeUnknownResult"),
        picture("BarcodeSampleResultSelected"),
        picture("BarcodeSampleResultEntered"),
        picture("BarcodeSampleResultInvalid"),
        picture("BarcodeUnknownResultWithSample"),
        picture("BarcodeResultComplete", {{15, 115, 245, 270, 22}}),
        picture("AdminLogInRequest", pinKeys),
        picture("AdminLogInRequestEmpty", emptyPinKeys),
        picture("AdminLogInWrongPin", wrongPinKeys),
        picture("AdminLoggedIn", {{100, 140, 380, 390, 3}}),
        picture("AdminLogOutRequest", {{15, 115, 235, 260, 27}, {125, 225, 235, 260, 28}}),
    };
    pictures.insert(pictures.end(), rest.begin(), rest.end());
    return pictures;
}

// The picture of each state, as an index into screenPictures().
constexpr std::array<int, 43> pictureIndexOfState = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,      // 0-8
    9,  10, 11, 12, 13, 14,                 // 9-14: the six sample screens
    15, 16, 17, 18, 18, 19, 20, 18, 21, 22, // 15-24
    23, 24, 25, 26, 27, 28,                 // 25-30
    29, 30, 31, 32, 33, 34, 35,             // 31-37
    36, 37, 38, 39, 40,                     // 38-42
};

} // namespace

const std::vector<TScreenPicture>& screenPictures()
{
    static const std::vector<TScreenPicture> pictures = buildPictures();
    return pictures;
}

const QStringList& overlayPictures()
{
    static const QStringList overlays = {QStringLiteral("PicGmpUnknownUserOverlayLight"),
                                         QStringLiteral("PicGmpUnknownUserOverlayDark")};
    return overlays;
}

QString pictureOfState(int state)
{
    // States outside 0 to 42 give an empty name. Several states share a picture, e.g. states 18,
    // 19 and 22 all map to index 18, DoorMovingBeforeStart.
    if (state < 0 || state >= int(pictureIndexOfState.size()))
        return {};
    return screenPictures().at(std::size_t(pictureIndexOfState[std::size_t(state)])).name;
}

QString overlayOfState(int state, bool userIdentificationWhenLoading)
{
    // Any state gets an overlay only while the loading user is not identified.
    if (userIdentificationWhenLoading)
        return {};
    // States 0 to 8, 22, 23, 41 and 42 fall in neither set and show no overlay; e.g. state 20
    // gives the light overlay and state 30 the dark one.
    const bool light = state == 17 || state == 20 || state == 21 || state == 24;
    const bool dark =
        (state >= 9 && state <= 16) || state == 18 || state == 19 || (state >= 25 && state <= 40);
    if (light)
        return overlayPictures().at(0);
    return dark ? overlayPictures().at(1) : QString();
}

int touchEventAt(const QString& picture, const QPoint& point)
{
    const auto& pictures = screenPictures();
    // Linear search by name; the first picture with that name wins.
    const auto shown = std::find_if(pictures.begin(), pictures.end(), [&](const TScreenPicture& candidate) {
        return candidate.name == picture;
    });
    if (shown == pictures.end())
        return -1;
    // Areas are tried in list order, and the first one holding the point wins; since the bounds
    // are included, {100, 140, 380, 390, 2} takes (140, 390) and gives event 2.
    for (const TTouchArea& area : shown->areas) {
        if (area.contains(point))
            return area.event;
    }
    return -1;
}

} // namespace Meridane
