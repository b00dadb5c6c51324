/*
 * Builds the detail window of a fieldbus centrifuge and drives its run bars. A per-model layout
 * table gives the value tiles and the tiles of named lines, and addValueTiles places them on a
 * grid four tiles wide. The constructor adds the tiles, the buttons, the message tile and three
 * zero-width bars, then hides the run display. On its first refresh after being hidden,
 * showRunDisplay fixes the bar split through setUpBars; each later refresh sets the positions and
 * the remaining time. hideRunDisplay clears barsSetUp, so the next refresh computes a new split.
 */
#include "ui/main/BusDeviceDetailClass.h"

#include "comm/FieldbusRunLinksClass.h"
#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyDataProcessing.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/RoundedTileClass.h"

#include <QMdiArea>
#include <vector>

namespace {

// A tile with an actual and a set value ("Wert1Value", "Wert1Setvalue").
struct TValueTile
{
    // Makes the label names Wert<number>Header, Value, Setvalue and Unit.
    int number;
    const char16_t* header;
    const char16_t* unit;
};

// A tile of named values, one per line.
struct TValueLine
{
    const char16_t* caption;
    // The object name of the value label, not a text that is shown.
    const char* value;
};

struct TDetailLayout
{
    std::vector<TValueTile> tiles;
    // Beside tile 5 or 6 (a tile number of 0 means none); the last one is wide.
    std::vector<std::vector<TValueLine>> lineTiles;
};

// VK2 breaks out of the switch and, like any value with no case, gets the layout returned after
// it.
TDetailLayout layoutOf(TBusDeviceModel model)
{
    switch (model) {
    case TBusDeviceModel::TarvexS:
        // Five value tiles, so the two line tiles take indices 5 and 6, and the one at 6 is
        // widened.
        return {{{1, u"Drehzahl", u"rpm"},
                 {2, u"Laufzeit", u"mm:ss"},
                 {3, u"Temperatur", u"°C"},
                 {4, u"RZB Wert", u"xg"},
                 {5, u"ACE", u""}},
                {{{u"Slow Start", "SlowStartValue"}, {u"Slow Stop", "SlowStopValue"}},
                 {{u"Rotorname", "RotornameValue"}, {u"Bremsabschaltung", "BremsabschaltungValue"}}}};
    case TBusDeviceModel::VK4:
        // Six value tiles, so the single line tile sits at index 6 and is the wide one.
        return {{{1, u"Drehzahl", u"rpm"},
                 {2, u"Laufzeit", u"hh:mm"},
                 {3, u"Temperatur", u"°C"},
                 {4, u"RZB Wert", u"xg"},
                 {5, u"Delay", u"hh:mm"},
                 {6, u"Delta Temperatur", u"°C"}},
                {{{u"\u2197", "AccValue"},
                  {u"\u2198", "DecValue"},
                  {u"Bechercode", "BechercodeValue"},
                  {u"Rotorradius", "RotorradiusValue"}}}};
    case TBusDeviceModel::VK2:
        break;
    }
    return {{{1, u"Drehzahl", u"rpm"},
             {2, u"Laufzeit", u"mm:ss"},
             {3, u"Temperatur", u"°C"},
             {4, u"RZB Wert", u"xg"},
             {5, u"Beschleunigungsprofil", u""},
             {6, u"Bremsprofil", u""}},
            {{{u"Rotornummer", "RotornummerValue"},
              {u"Bechercode", "BechercodeValue"},
              {u"Rotorradius [cm]", "RotorradiusValue"}}}};
}

constexpr int tileWidth = 98;
constexpr int tileHeight = 72;
constexpr int tileStep = 101;
constexpr int barLeft = 47;
constexpr int barTop = 42;
constexpr int barHeight = 12;

// Four tiles per row, 101 pixels apart across and 76 down. Example: index 6 gives x = 5 + 2 * 101
// = 207 and y = 4 + 1 * 76 = 80.
QRect tileGeometry(int index)
{
    return {5 + (index % 4) * tileStep, 4 + (index / 4) * (tileHeight + 4), tileWidth, tileHeight};
}

} // namespace

TBusDeviceDetail::TBusDeviceDetail(TBusDeviceModel model, TDeviceWindowManager& manager)
    : TBusDeviceWindow(model, manager, clientSize)
{
    setWindowTitle(QStringLiteral("Hauptdatenfenster"));
    addValueTiles();
    addButtons(client, {8, 158});
    TRoundedTile* messages = addTile({5, 182, 400, 74});
    addMessageLines(messages, {8, 8, 290, 17}, {304, 8, 90, 17});
    AccProgress = addBar(messages, "AccProgress", 0x00F1CA);
    HoldProgress = addBar(messages, "HoldProgress", 0x00DBFF);
    DecProgress = addBar(messages, "DecProgress", 0xFAD09F);
    hideRunDisplay();
}

TBusDeviceDetail::~TBusDeviceDetail()
{
    if (manager())
        manager()->detailedWindowDestroyed(*this);
}

void TBusDeviceDetail::addValueTiles()
{
    const TDetailLayout layout = layoutOf(model());
    int index = 0;
    for (const TValueTile& tile : layout.tiles) {
        TRoundedTile* frame = addTile(tileGeometry(index++));
        const QByteArray name = "Wert" + QByteArray::number(tile.number);
        addLabel(frame, (name + "Header").constData(), QString::fromUtf16(tile.header),
                 {2, 2, tileWidth - 4, 14});
        addValueLabel(frame, (name + "Value").constData(), {2, 18, tileWidth - 4, 24}, 12, true);
        addValueLabel(frame, (name + "Setvalue").constData(), {2, 42, tileWidth - 4, 14});
        addLabel(frame, (name + "Unit").constData(), QString::fromUtf16(tile.unit),
                 {2, 56, tileWidth - 4, 14}, 7);
    }
    for (std::size_t i = 0; i < layout.lineTiles.size(); ++i) {
        // Only the last line tile is wide; when there is just one, it is also the first.
        const bool wide = i + 1 == layout.lineTiles.size();
        QRect geometry = tileGeometry(index++);
        if (wide)
            geometry.setRight(tileGeometry(7).right());
        TRoundedTile* frame = addTile(geometry);
        const auto& lines = layout.lineTiles[i];
        // The lines share the inner height evenly. With four lines each is (72 - 4) / 4 = 17
        // pixels, so top runs 2, 19, 36, 53.
        const int lineHeight = (tileHeight - 4) / int(lines.size());
        const int captionWidth = wide ? 110 : 60;
        int top = 2;
        for (const TValueLine& line : lines) {
            addLabel(frame, "", QString::fromUtf16(line.caption), {6, top, captionWidth, lineHeight}, 8,
                     false, Qt::AlignLeft | Qt::AlignVCenter);
            // The value label takes the width the caption leaves, with a 6-pixel margin on each
            // side.
            addValueLabel(frame, line.value,
                          {captionWidth + 6, top, geometry.width() - captionWidth - 12, lineHeight}, 8, true)
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            top += lineHeight;
        }
    }
}

TALProgressBar* TBusDeviceDetail::addBar(QWidget* tile, const char* name, TColor colour)
{
    auto* bar = new TALProgressBar(tile);
    bar->setObjectName(QLatin1String(name));
    // Zero width at first: setUpBars gives each bar its width once the run's split is known.
    bar->setGeometry(barLeft, barTop, 0, barHeight);
    bar->setBarColorStyle(TBarColorStyle::cs1Color);
    bar->setBarColor1(windowsColor(colour));
    bar->setShowPosText(false);
    return bar;
}

void TBusDeviceDetail::centreInClientArea()
{
    const QWidget* area = mdiArea();
    if (!area)
        return;
    // Halves both sizes to centre the window; with no MDI area the window stays where it is.
    move(area->width() / 2 - width() / 2, area->height() / 2 - height() / 2);
}

TDisplayTexts TBusDeviceDetail::displayTexts(const tZentrifugendaten& record) const
{
    return detailDisplayTexts(model(), record);
}

void TBusDeviceDetail::showRunDisplay(const tZentrifugendaten& record)
{
    if (!barsSetUp)
        setUpBars(record);
    // links can be null, and then the remaining time and hold percent stay 0 instead of coming
    // from the run checks.
    TFieldbusRunLinks* links = manager()->links().fieldbus.runLinks();
    if (!split.bars) {
        Laufmeldung->setText(detailRunMessage(record.cycleStep));
        return;
    }
    // A centrifuge that does not answer tells nothing of its run: the bars stay.
    if (isDeviceLost(record)) {
        TimeProgress->setText(unknownRemainingTimeText());
        return;
    }
    // The remaining time counts only where the run checks know every phase.
    const bool timed = split.remainingTimeMode && record.cycleStep != CycleStep::stopped && links;
    const qint32 remaining = timed ? getRemainingRunTime(*links, record, 0) : 0;
    // The hold percent is asked for only while the run is in the holding step.
    const qint32 held =
        record.cycleStep == CycleStep::holding && links ? getRunProgressPercent(*links, record) : 0;
    const TProgressBarPositions positions = progressBarPositions(split, record, remaining, held);
    AccProgress->setPosition(positions.acceleration);
    HoldProgress->setPosition(positions.hold);
    DecProgress->setPosition(positions.braking);
    // A stopped run shows 0 remaining. Outside remaining-time mode the text keeps the unknown
    // value that setUpBars wrote.
    if (record.cycleStep == CycleStep::stopped)
        TimeProgress->setText(remainingTimeText(0));
    else if (split.remainingTimeMode)
        TimeProgress->setText(remainingTimeText(remaining));
}

// Fixed for one run: the split and the time mode are computed on the first refresh in a
// run step.
void TBusDeviceDetail::setUpBars(const tZentrifugendaten& record)
{
    split = progressBarSplit(record);
    barsSetUp = true;
    Laufmeldung->setVisible(!split.bars);
    if (!split.bars)
        return;
    const int left = AccProgress->x();
    // Each bar starts where the one before ends and is one pixel wider than its part, so
    // neighbours overlap by one pixel. Example: accelerationEnd 100 and holdEnd 250 give
    // acceleration at left with width 101, and hold at left + 100 with width 151.
    const std::pair<TALProgressBar*, std::pair<int, int>> bars[] = {
        {AccProgress, {left, split.accelerationEnd + 1}},
        {HoldProgress, {left + split.accelerationEnd, split.holdEnd - split.accelerationEnd + 1}},
        {DecProgress, {left + split.holdEnd, TProgressBarSplit::totalWidth - split.holdEnd}},
    };
    const int maxima[] = {split.accelerationMax, split.holdMax, split.brakingMax};
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        TALProgressBar* bar = bars[i].first;
        bar->setGeometry(bars[i].second.first, barTop, bars[i].second.second, barHeight);
        // A maximum of at least 1 gives a phase of no length a nonzero range.
        bar->setMax(std::max(1, maxima[i]));
        bar->setPosition(0);
        bar->show();
    }
    TimeProgress->setText(unknownRemainingTimeText());
    TimeProgress->show();
}

void TBusDeviceDetail::hideRunDisplay()
{
    for (QWidget* widget : {static_cast<QWidget*>(AccProgress), static_cast<QWidget*>(HoldProgress),
                            static_cast<QWidget*>(DecProgress), static_cast<QWidget*>(Laufmeldung),
                            static_cast<QWidget*>(TimeProgress)})
        widget->hide();
    // Cleared so that the next showRunDisplay computes the split again.
    barsSetUp = false;
}
