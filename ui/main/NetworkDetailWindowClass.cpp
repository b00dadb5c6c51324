/*
 * Builds and fills the fixed-size detail window of a network centrifuge. The constructor lays out
 * three value tiles over three single tiles, then a program-name tile and a message tile; each
 * status then rewrites the labels through updateWindowContent. Tiles 1 and 2 change header and
 * unit with the set values' modes, and the others keep fixed titles. programIdShown records which
 * program's name is on screen, and initializeWindowContent and showOfflineContent reset it so the
 * next status writes the name again.
 */
#include "ui/main/NetworkDetailWindowClass.h"

#include "data/ProductManagerClass.h"
#include "ui/main/NetworkDeviceTexts.h"

#include <QLabel>

namespace {

constexpr int tileWidth = 150;
constexpr int valueTileHeight = 74;
constexpr int singleTileHeight = 42;

QString labelName(int index, const char* part)
{
    return QStringLiteral("Data%1%2").arg(index).arg(QLatin1String(part));
}

} // namespace

TNetworkDetailWindow::TNetworkDetailWindow(const TNetworkWindowLinks& links, QWidget* parent)
    : TNetworkDeviceWindow(links, parent)
{
    setWindowTitle(QStringLiteral("Hauptdatenfenster"));
    setFixedSize(clientWidth, clientHeight);
    buildValueTile(1, Data1Header, Data1Unit, Data1Value, Data1Setvalue);
    buildValueTile(2, Data2Header, Data2Unit, Data2Value, Data2Setvalue);
    buildValueTile(3, Data3Header, Data3Unit, Data3Value, Data3Setvalue);
    // The temperature tile's header and unit never change, unlike those of tiles 1 and 2, which
    // updateWindowContent sets on every status.
    Data3Header->setText(QStringLiteral("Temperatur"));
    Data3Unit->setText(QStringLiteral("°C"));
    buildSingleTile(4, Data4Header, Data4Value, QStringLiteral("Beschleunigung"));
    buildSingleTile(5, Data5Header, Data5Value, QStringLiteral("Bremse"));
    buildSingleTile(6, Data6Header, Data6Value, QStringLiteral("Bremsabschaltung"));
    addValueTile(this, QRect(4, 130, 232, 72));
    LabProgramName = addTileLabel(this, "LabProgramName", {}, QRect(8, 134, 224, 64), 15, true);
    LabProgramName->setWordWrap(true);
    buildMessageTile(QRect(240, 130, 226, 72), QRect(244, 134, 218, 30), QRect(250, 170, 100, 26),
                     QRect(356, 170, 100, 26));
}

TNetworkDetailWindow::~TNetworkDetailWindow()
{
    // The callback is optional; when set, it receives this window's pointer as the window is
    // destroyed.
    if (links().detailWindowDestroyed)
        links().detailWindowDestroyed(this);
}

void TNetworkDetailWindow::buildValueTile(int index, QLabel*& header, QLabel*& unit, QLabel*& value,
                                          QLabel*& setValue)
{
    // Tiles sit 156 px apart (150 wide plus a 6 px gap): index 1, 2 and 3 start at x 4, 160 and
    // 316, so the third ends at 466 within the 470-wide client area.
    const int left = 4 + (index - 1) * (tileWidth + 6);
    addValueTile(this, QRect(left, 4, tileWidth, valueTileHeight));
    // Gives object names such as "Data2Header". toLatin1 returns a temporary byte array, whose
    // constData stays valid only until the end of each addTileLabel call's full expression.
    auto name = [index](const char* part) { return labelName(index, part).toLatin1(); };
    // The unit has the room for "hh:mm:ss"; the headers are single short words.
    header = addTileLabel(this, name("Header").constData(), {}, QRect(left + 4, 7, 80, 15), 12);
    header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unit = addTileLabel(this, name("Unit").constData(), {}, QRect(left + 84, 7, tileWidth - 88, 15), 11);
    unit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value =
        addTileLabel(this, name("Value").constData(), {}, QRect(left + 4, 24, tileWidth - 8, 28), 20, true);
    setValue =
        addTileLabel(this, name("Setvalue").constData(), {}, QRect(left + 4, 54, tileWidth - 8, 18), 12);
}

void TNetworkDetailWindow::buildSingleTile(int index, QLabel*& header, QLabel*& value, const QString& title)
{
    // Single tiles 4 to 6 reuse the columns of tiles 1 to 3 (x 4, 160, 316) in a second row at y
    // 82, 42 high, so they end at 124, above the program tile at 130.
    const int left = 4 + (index - 4) * (tileWidth + 6);
    addValueTile(this, QRect(left, 82, tileWidth, singleTileHeight));
    auto name = [index](const char* part) { return labelName(index, part).toLatin1(); };
    header =
        addTileLabel(this, name("Header").constData(), title, QRect(left + 4, 84, tileWidth - 8, 15), 11);
    value =
        addTileLabel(this, name("Value").constData(), {}, QRect(left + 4, 100, tileWidth - 8, 22), 15, true);
}

void TNetworkDetailWindow::initializeWindowContent()
{
    // -1 makes the next status write the program name even when its id matches the one shown
    // before.
    programIdShown = -1;
    LabProgramName->setText(QStringLiteral("Kein Programm"));
    TNetworkDeviceWindow::initializeWindowContent();
}

void TNetworkDetailWindow::updateWindowContent()
{
    const TSettingsInformation& actual = status().actualValues;
    const TSettingsInformation& set = status().setValues;
    // The set values choose the mode: with RCF active the tile shows the SPEED_RCF values in xg,
    // otherwise SPEED_RPM in rpm, both actual and set.
    if (set.isRcfValueActive()) {
        Data1Header->setText(QStringLiteral("RZB Wert"));
        Data1Unit->setText(QStringLiteral("xg"));
        Data1Value->setText(QString::number(actual.SPEED_RCF));
        Data1Setvalue->setText(QString::number(set.SPEED_RCF));
    } else {
        Data1Header->setText(QStringLiteral("Drehzahl"));
        Data1Unit->setText(QStringLiteral("rpm"));
        Data1Value->setText(QString::number(actual.SPEED_RPM));
        Data1Setvalue->setText(QString::number(set.SPEED_RPM));
    }
    // Hold mode is checked before ACE: in hold the actual runtime still shows while the set value
    // reads "HOLD"; in ACE mode the unit is cleared and both values are ACE texts.
    if (set.isHoldModeActive()) {
        Data2Header->setText(QStringLiteral("Laufzeit"));
        Data2Unit->setText(QStringLiteral("hh:mm:ss"));
        Data2Value->setText(buildStringFromTimeValue(actual.RUNTIME));
        Data2Setvalue->setText(QStringLiteral("HOLD"));
    } else if (set.isAceValueActive()) {
        Data2Header->setText(QStringLiteral("ACE Wert"));
        Data2Unit->clear();
        Data2Value->setText(buildStringFromAceValue(actual.ACE_VALUE));
        Data2Setvalue->setText(buildStringFromAceValue(set.ACE_VALUE));
    } else {
        Data2Header->setText(QStringLiteral("Laufzeit"));
        Data2Unit->setText(QStringLiteral("hh:mm:ss"));
        Data2Value->setText(buildStringFromTimeValue(actual.RUNTIME));
        Data2Setvalue->setText(buildStringFromTimeValue(set.RUNTIME));
    }
    Data3Value->setText(QString::number(actual.TEMPERATURE));
    Data3Setvalue->setText(QString::number(set.TEMPERATURE));
    // A profile value shows only when its mode is active; otherwise the tile shows the fixed word
    // "max" for acceleration and deceleration, or "aus" for brake off.
    Data4Value->setText(set.isSlowStartActive() ? QString::number(set.ACCELERATION) : QStringLiteral("max"));
    Data5Value->setText(set.isSlowStopActive() ? QString::number(set.DECELERATION) : QStringLiteral("max"));
    Data6Value->setText(set.isBrakeOffActive() ? QString::number(set.BRAKE_OFF) : QStringLiteral("aus"));
    showProgramName();
    showErrorOrState();
}

void TNetworkDetailWindow::showProgramName()
{
    const qint64 programId = status().programId;
    // The product lookup runs only when the reported program changes; id 0 means no program.
    if (programId == programIdShown)
        return;
    LabProgramName->setText(programId == 0 ? QStringLiteral("Kein Programm")
                                           : links().products.getProductScreenName(programId));
    programIdShown = programId;
}

void TNetworkDetailWindow::showOfflineContent()
{
    // Values and the status message are cleared, but the headers and units of the last status
    // stay.
    for (QLabel* label : {Data1Value, Data1Setvalue, Data2Value, Data2Setvalue, Data3Value, Data3Setvalue,
                          Data4Value, Data5Value, Data6Value, LabStatusMessage})
        label->clear();
    LabProgramName->setText(QStringLiteral("OFFLINE"));
    // The next status shows the program's name again.
    programIdShown = -1;
    hideMessageButtons();
}
