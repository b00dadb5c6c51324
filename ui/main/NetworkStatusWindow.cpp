/*
 * Lists the network centrifuges with their connection status while the network starts or stops, or
 * when the instrument management opens it. The caller calls initializeProgressWindow first, which
 * sizes the grid, registers for notices and empties the list. It then calls addInstrumentToList
 * for each device, then one show method, which assigns grid rows and writes the cells. Posted
 * networkDeviceMessage notices update the matching entry. Once every entry has a first outcome and
 * one device is foreign (207), the window raises one request per foreign device: take over or
 * leave alone, asked only when the start is not automatic.
 */
#include "ui/main/NetworkStatusWindow.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/NetworkDeviceClass.h"
#include "comm/Sleeper.h"
#include "platform/MessageBoxes.h"
#include "platform/PostedMessage.h"
#include "ui/main/PlacedControls.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>

namespace {

// fullHeight is the design size; the shown height is one of the next two. Only the larger one
// reaches the close button at y 252.
constexpr int clientWidth = 337;
constexpr int fullHeight = 284;
constexpr int heightWithoutButton = 245;
constexpr int heightWithButton = 285;
constexpr int rowHeight = 17;
constexpr TColor titleColour = 11174236;
constexpr int statusColumn = 2;

// The text and background of each connection status code; 205 and 206 share one look.
struct TStatusLook
{
    qint32 status;
    const char16_t* text;
    TColor colour;
};

constexpr TStatusLook statusLooks[] = {
    {200, u"Unbekannt", 0xFFFFFF},     {201, u"Verbinde", 0xCCFFFF},     {202, u"Offline", 0xE3B48D},
    {203, u"Online", 0xA4E4B1},        {204, u"Aktiv", 0xF0AADF},        {205, u"Datentransfer", 0x90C0FA},
    {206, u"Datentransfer", 0x90C0FA}, {207, u"Fremdgerät", 0x807CFF},   {208, u"Ignoriert", 0xBFBFBF},
    {209, u"Angehalten", 0xDDCD93},    {210, u"Inkompatibel", 0x6582BA},
};

// A linear search over the table. An unknown code yields null, which the callers turn into an
// empty text and the fallback colour.
const TStatusLook* lookOf(qint32 status)
{
    const auto found = std::find_if(std::begin(statusLooks), std::end(statusLooks),
                                    [status](const TStatusLook& look) { return look.status == status; });
    return found == std::end(statusLooks) ? nullptr : found;
}

// The first outcomes of a start: offline, online, active, foreign.
bool endsStart(qint32 status)
{
    // startDone is set from this and is never reset for an entry, so a later status such as
    // connecting does not undo a finished start.
    return status == 202 || status == 203 || status == 204 || status == 207;
}

void sleeperDelay(int ms)
{
    TSleeper sleeper;
    sleeper.Delay(ms);
}

} // namespace

// An empty delay falls back to sleeperDelay, so delay can always be called.
TWndNetworkStatus::TWndNetworkStatus(TCommunicationHandler& handler, TDelay wait, QWidget* parent)
    : QDialog(parent, borderWithoutIcons | Qt::WindowStaysOnTopHint), communication(handler),
      delay(wait ? std::move(wait) : TDelay(sleeperDelay))
{
    setObjectName(QStringLiteral("WndNetworkStatus"));
    setWindowTitle(QStringLiteral("Systemmeldung"));
    setFont(formFont());
    setFixedSize(clientWidth, fullHeight);
    MsgMainTxt = placedLabel(this, "MsgMainTxt", QStringLiteral("Status Netzwerkkommunikation"),
                             QRect(0, 0, clientWidth, 33));
    MsgMainTxt->setAlignment(Qt::AlignCenter);
    MsgMainTxt->setFont(formFont(10, QFont::Bold));
    MsgMainTxt->setAutoFillBackground(true);
    QPalette title = MsgMainTxt->palette();
    title.setColor(QPalette::Window, windowsColor(titleColour));
    title.setColor(QPalette::WindowText, Qt::white);
    MsgMainTxt->setPalette(title);
    MsgInfoTxt = placedLabel(this, "MsgInfoTxt", QStringLiteral("Auflistung angemeldeter Zentrifugen"),
                             QRect(8, 42, 321, 16));
    HgInstrumentList =
        placed(new QTableWidget(designRows - 1, 3, this), "HgInstrumentList", QRect(8, 62, 321, 165));
    HgInstrumentList->setHorizontalHeaderLabels(
        {QStringLiteral("Fabriknummer"), QStringLiteral("IP Adresse"), QStringLiteral("Status")});
    HgInstrumentList->verticalHeader()->hide();
    HgInstrumentList->verticalHeader()->setDefaultSectionSize(rowHeight);
    HgInstrumentList->horizontalHeader()->setFixedHeight(rowHeight);
    HgInstrumentList->setColumnWidth(0, 85);
    HgInstrumentList->setColumnWidth(1, 85);
    HgInstrumentList->setColumnWidth(2, 123);
    HgInstrumentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HgInstrumentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HgInstrumentList->setSelectionMode(QAbstractItemView::NoSelection);
    BtnSchliessen = placedButton(this, "BtnSchliessen", QStringLiteral("Schließen"), QRect(131, 252, 75, 25));
    connect(BtnSchliessen, &QPushButton::clicked, this, &TWndNetworkStatus::BtnSchliessenClick);
}

QString TWndNetworkStatus::getDeviceStatusText(qint32 status)
{
    const TStatusLook* look = lookOf(status);
    return look ? QString::fromUtf16(look->text) : QString();
}

TColor TWndNetworkStatus::getDeviceStatusColor(qint32 status)
{
    const TStatusLook* look = lookOf(status);
    return look ? look->colour : 0xFFFFFF;
}

int TWndNetworkStatus::gridRowCount() const
{
    return HgInstrumentList->rowCount() + 1;
}

void TWndNetworkStatus::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TWndNetworkStatus::initializeProgressWindow(int deviceCount)
{
    centreOnScreen();
    HgInstrumentList->clearContents();
    // There are at least designRows-1 rows, so a short list still fills the grid: 3 devices give 9
    // rows, 12 give 12. Every cell then gets an empty item.
    HgInstrumentList->setRowCount(deviceCount >= designRows - 1 ? deviceCount : designRows - 1);
    for (int row = 0; row < HgInstrumentList->rowCount(); ++row) {
        for (int column = 0; column < HgInstrumentList->columnCount(); ++column)
            HgInstrumentList->setItem(row, column, new QTableWidgetItem());
    }
    // Notices count from here. Each one is matched by instrument id, so notices for devices not
    // yet added are dropped.
    communication.registerNotificationWindow(this);
    displayData.clear();
    displayData.reserve(std::size_t(std::max(deviceCount, 0)));
}

void TWndNetworkStatus::addInstrumentToList(const QString& ipAddress, const QString& serialNumber,
                                            qint64 instrumentId)
{
    TDisplayData entry;
    entry.instrumentId = instrumentId;
    entry.ipAddress = ipAddress;
    entry.serialNumber = serialNumber;
    // Byte-wise order; equal numbers keep the order of adding.
    const QByteArray key = serialNumber.toUtf8();
    // The list stays sorted as entries are added. Adding "B2", "A1", "B2" lists A1, B2, B2, with
    // the first B2 on top.
    const auto after = std::find_if(displayData.begin(), displayData.end(), [&](const TDisplayData& listed) {
        return key < listed.serialNumber.toUtf8();
    });
    displayData.insert(after, entry);
}

void TWndNetworkStatus::showAtSystemStartup(bool automatic)
{
    for (std::size_t n = 0; n < displayData.size(); ++n) {
        TDisplayData& entry = displayData[n];
        // Grid rows are 1-based. An entry keeps gridRow 0 until a startup show places it, and
        // writeStatusCell skips such entries.
        entry.gridRow = int(n) + 1;
        // Rows beyond the list's size cannot occur: the grid was sized for the devices.
        if (HgInstrumentList->rowCount() < entry.gridRow)
            HgInstrumentList->setRowCount(entry.gridRow);
        HgInstrumentList->setItem(entry.gridRow - 1, 0, new QTableWidgetItem(entry.serialNumber));
        HgInstrumentList->setItem(entry.gridRow - 1, 1, new QTableWidgetItem(entry.ipAddress));
        writeStatusCell(entry);
    }
    automaticStart = automatic;
    // This clears the one-time question for this start. handleNetworkMessage asks it once every
    // entry is done.
    decisionAsked = false;
    showWithHeight(heightWithoutButton);
}

void TWndNetworkStatus::showAtSystemShutdown()
{
    rewriteStatusTexts();
    automaticStart = false;
    // No question while the devices stop.
    decisionAsked = true;
    showWithHeight(heightWithoutButton);
}

void TWndNetworkStatus::showFromManagerwindow()
{
    rewriteStatusTexts();
    automaticStart = false;
    // Opened by the user, the window shows the close button. If the start already ended with
    // foreign devices, it asks at once, even if it asked during startup.
    decisionAsked = false;
    showWithHeight(heightWithButton);
    if (startSequenceIsCompleted() && foreignDevicesDetected())
        requestDecisionOnForeignDevices();
}

void TWndNetworkStatus::closeWindowDelayed(bool stayRegistered)
{
    // The list stays visible for closeDelayMs. With stayRegistered, notices received while hidden
    // still update the entries but not the grid.
    delay(closeDelayMs);
    hide();
    if (!stayRegistered)
        communication.unregisterNotificationWindow(this);
}

void TWndNetworkStatus::showWithHeight(int clientHeight)
{
    setFixedSize(clientWidth, clientHeight);
    show();
}

void TWndNetworkStatus::rewriteStatusTexts()
{
    for (const TDisplayData& entry : displayData)
        writeStatusCell(entry);
}

void TWndNetworkStatus::writeStatusCell(const TDisplayData& entry)
{
    if (entry.gridRow < 1)
        return;
    // A new item replaces the old one each time, taking both text and background from the status
    // table.
    auto* cell = new QTableWidgetItem(getDeviceStatusText(entry.status));
    cell->setBackground(windowsColor(getDeviceStatusColor(entry.status)));
    HgInstrumentList->setItem(entry.gridRow - 1, statusColumn, cell);
}

bool TWndNetworkStatus::event(QEvent* event)
{
    if (event->type() != TPostedMessage::eventType())
        return QDialog::event(event);
    const auto* message = static_cast<TPostedMessage*>(event);
    if (message->msg == networkDeviceMessage)
        handleNetworkMessage(message->wParam, message->lParam);
    return true;
}

void TWndNetworkStatus::handleNetworkMessage(quint64 wParam, qint64 lParam)
{
    // lParam carries the instrument id in its low 32 bits; wParam carries the status code.
    const qint64 instrumentId = qint32(lParam);
    const auto entry = std::find_if(displayData.begin(), displayData.end(), [&](const TDisplayData& listed) {
        return listed.instrumentId == instrumentId;
    });
    if (entry == displayData.end())
        return;
    entry->status = qint32(wParam);
    // The status and startDone are recorded even while hidden, so a later show from the manager
    // window sees the current state.
    if (endsStart(entry->status))
        entry->startDone = true;
    if (!isVisible())
        return;
    writeStatusCell(*entry);
    // decisionAsked limits the question to once per show; the shutdown show sets it beforehand so
    // no question comes.
    if (startSequenceIsCompleted() && foreignDevicesDetected() && !decisionAsked)
        requestDecisionOnForeignDevices();
}

void TWndNetworkStatus::BtnSchliessenClick()
{
    hide();
}

bool TWndNetworkStatus::startSequenceIsCompleted() const
{
    // Also true for an empty list, so with no devices the start counts as completed.
    return std::all_of(displayData.begin(), displayData.end(),
                       [](const TDisplayData& entry) { return entry.startDone; });
}

bool TWndNetworkStatus::foreignDevicesDetected() const
{
    return std::any_of(displayData.begin(), displayData.end(),
                       [](const TDisplayData& entry) { return entry.status == 207; });
}

void TWndNetworkStatus::requestDecisionOnForeignDevices()
{
    // This is set first, so a notice handled during the delay or the message box cannot ask a
    // second time.
    decisionAsked = true;
    // An automatic start never asks and leaves foreign devices alone. Otherwise Yes requests a
    // takeover and any other answer leaves them alone.
    quint32 decision = nrbLeaveAlone;
    if (!automaticStart) {
        delay(decisionDelayMs);
        const QString question =
            messageLines({QStringLiteral("Während der Initialisierung wurden Zentrifugen entdeckt, die"),
                          QStringLiteral("von einer anderen Installation von Quorlane Plus verwaltet"),
                          QStringLiteral("werden. Soll diese Installation nun die Kontrolle über diese"),
                          QStringLiteral("Zentrifugen übernehmen?")});
        if (askConfirmation(question) == TMessageAnswer::Yes)
            decision = nrbTakeOver;
    }
    // The same request goes to each entry whose status is 207 at this moment.
    for (const TDisplayData& entry : displayData) {
        if (entry.status == 207)
            communication.raiseRequestOnDevice(decision, entry.instrumentId);
    }
}
