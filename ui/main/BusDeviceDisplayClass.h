#pragma once

#include "comm/Net_type.h"

#include <QMap>
#include <QString>
#include <optional>

struct TFieldbusRunLinks;

// What the bus device windows show of a centrifuge record, apart from the widgets: the
// texts of their value labels, the error and status lines, the run display and the title.

// The three fieldbus model families, chosen by the name of the record's device
// configuration.
enum class TBusDeviceModel
{
    VK2,
    VK4,
    TarvexS
};

// None for any other name: such a device gets no window.
std::optional<TBusDeviceModel> busDeviceModelOf(const QString& deviceConfigurationName);

// Label object name -> text.
using TDisplayTexts = QMap<QString, QString>;

// The poll clears a device's lost flag before each request and sets it again only after the
// last unanswered try, so a lost device looks answering for most of a cycle: it counts as
// lost until it answers again.
bool isDeviceLost(const tZentrifugendaten& record);

// The placeholders of every value label, then what the record gives (headers included).
TDisplayTexts panelDisplayTexts(TBusDeviceModel model, const tZentrifugendaten& record);
TDisplayTexts detailDisplayTexts(TBusDeviceModel model, const tZentrifugendaten& record);
TDisplayTexts panelPlaceholders(TBusDeviceModel model);
TDisplayTexts detailPlaceholders(TBusDeviceModel model);

// The error line; empty while no device error is set.
QString deviceErrorText(const tZentrifugendaten& record, bool detail);
// The status line: hidden (none) while a device error is set and while a run turns
// (steps 7 to 10); an empty text for a step that has none.
std::optional<QString> deviceStatusText(const tZentrifugendaten& record, bool detail);

// Steps 7 to 10 without a device error: the run display is shown.
bool isRunDisplayed(const tZentrifugendaten& record);
QString panelRunMessage(qint32 step);
QString detailRunMessage(qint32 step);
// Seconds as "hh:nn:ss".
QString remainingTimeText(qint32 seconds);
// Before the run display knows the time, and while its centrifuge is lost.
QString unknownRemainingTimeText();

// How the detail window's three bars split their 306 pixels for one run.
struct TProgressBarSplit
{
    static constexpr int totalWidth = 306;

    bool bars = false;
    bool remainingTimeMode = false;
    // Pixels from the left edge of the acceleration bar.
    int accelerationEnd = 0;
    int holdEnd = 0;
    int accelerationMax = 0;
    int holdMax = 100;
    int brakingMax = 0;
};
TProgressBarSplit progressBarSplit(const tZentrifugendaten& record);

struct TProgressBarPositions
{
    int acceleration = 0;
    int hold = 0;
    int braking = 0;
};
// The bars' positions in a run step; remainingSeconds and holdPercent as the run checks
// tell them.
TProgressBarPositions progressBarPositions(const TProgressBarSplit& split, const tZentrifugendaten& record,
                                           qint32 remainingSeconds, qint32 holdPercent);

// The caption by the configured device name style; none for an unknown style.
std::optional<QString> deviceWindowTitle(const tZentrifugendaten& record, qint32 deviceNameStyle);
// Whether a device selection entry names the record under the style.
bool deviceMatchesSelection(const tZentrifugendaten& record, qint32 deviceNameStyle, const QString& text);

// The buttons of the windows.
bool isBagInputOffered(const tZentrifugendaten& record);
bool isReleaseOffered(const tZentrifugendaten& record);
