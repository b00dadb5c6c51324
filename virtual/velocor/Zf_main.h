/*
 * Declares the window class whose public handlers are the entry points for keys, mouse clicks,
 * timers and incoming messages, each ending in a redraw through Fenster_aktualisieren. The window
 * owns the simulated centrifuge, the message transmitter, four timers and the barcode menu as
 * members. It holds the shell by reference, so the shell must outlive the window. Child widgets
 * are raw pointers that the window owns through Qt parenting; they stay null until the constructor
 * builds them.
 */
#pragma once

#include "comm/Brdcast.h"
#include "comm/BroadcastKey.h"
#include "virtual/velocor/Zf_Data.h"

#include <QByteArray>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace Velocor {

class TProgramShell;

// The virtual centrifuge's window: a centrifuge's control panel over the simulated
// centrifuge, and its end of the messages with Bridgmar, the only partner it listens to.
class TWndMain : public QWidget
{
public:
    // The display panels, in the order of BuildPanelTexts.
    enum TPanel
    {
        // Values double as indices into panels and into the texts of BuildPanelTexts.
        PanBSL,
        PanBRK,
        PanDZH,
        PanTIM,
        PanTMP,
    };

    // `parameters`: the command line without the program name.
    TWndMain(const QStringList& parameters, TProgramShell& shell, QWidget* parent = nullptr);

    // Runs the start-up handshake and ends the program when it fails. It must run after
    // construction, since the handshake needs the built window.
    void FormShow();
    // Asks before the window closes; true when it may.
    bool FormCloseQuery();
    // Sends the closing notice with the bus address without waiting for a reply.
    void Zentrifuge_abmelden();
    // Clears timeOut and arms the single-shot timeout for `ms` milliseconds.
    void InterfaceTimeout_starten(int ms);
    void TimeoutTimer();

    // Drops messages from any sender except the stored partner handle; otherwise stores the
    // message for DecodeTimerTimer.
    void TransmitterBroadcastMsg(const QByteArray& text, double number, int key, MessageHandle sender);
    void DecodeTimerTimer();

    void OnBtnClick();
    void CloseBtnClick();
    void LidBtnClick();
    void QsBtnClick();
    void StaStoBtnClick();
    void SetBtnClick();
    void EnterBtnClick();
    void PanBSLClick(TPanel panel);
    void BCLClick(const QString& caption);
    void ShDZHMouseDown(Qt::MouseButton button);
    void ShRZBMouseDown(Qt::MouseButton button);
    void PMkleinClick();
    void PMgrossClick();
    void CBRotorChange();
    void CBBecherChange();
    void TimerTimer();
    void TempTimerTimer();
    void Fenster_aktualisieren();
    void Rotorliste_bilden();
    void Becherliste_bilden();

    // The handle the greeting sends so the partner can address this program.
    MessageHandle OwnHandle() const { return Transmitter.OwnHandle(); }
    // True only after a valid acceptance during or after the handshake.
    bool isConnected() const { return connected; }
    // The place in the partner's start round; 0 until accepted.
    int ordinal() const { return ordinalNumber; }
    TZentrifuge& centrifuge() { return Zentrifuge; }
    QMenu& barcodeMenu() { return BarcodeMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildDisplay();
    void buildKeys();
    void buildBarcodeReader();
    QPushButton* addButton(const QString& caption, const QRect& geometry, void (TWndMain::*handler)());
    void connectToBridgmar();
    void acceptGreeting();
    void answerTelegram();
    void placeWindow();
    void endProgram();
    void refreshPanels();
    void refreshLeds();
    void refreshKeys();
    void send(BroadcastKey key, const QByteArray& text);

    // Copied at construction; FormShow reads its first entry as the partner handle.
    const QStringList parameters;
    TProgramShell& shell;
    TZentrifuge Zentrifuge;

    // Sends and receives the broadcasts. Its target is set during the handshake.
    TBroadcast Transmitter;
    // The run tick, active only while the centrifuge reports runTickActive.
    QTimer Timer;
    QTimer TempTimer;
    QTimer Timeout;
    // Delays decoding so that a burst of messages is handled once.
    QTimer DecodeTimer;
    QMenu BarcodeMenu;

    // Filled in TPanel order by buildDisplay. eventFilter finds a clicked panel by its index here.
    std::array<QLabel*, 5> panels{};
    QLabel* LidLed = nullptr;
    QLabel* QsLed = nullptr;
    QLabel* StaLed = nullptr;
    QLabel* StoLed = nullptr;
    QLabel* ShDZH = nullptr;
    QLabel* ShRZB = nullptr;
    QLabel* TopLine = nullptr;
    QLabel* BottomLine = nullptr;
    QLabel* Busadresse = nullptr;
    QLabel* BCL = nullptr;
    QPushButton* OnBtn = nullptr;
    QPushButton* CloseBtn2 = nullptr;
    QPushButton* SetBtn = nullptr;
    QPushButton* EnterBtn = nullptr;
    QComboBox* CBRotor = nullptr;
    QComboBox* CBBecher = nullptr;

    // 0 until a handle is parsed; while 0, every message is dropped.
    MessageHandle bridgmarHandle = 0;
    int ordinalNumber = 0;
    bool connected = false;
    bool timeOut = false;
    // Set once by endProgram; it also makes closeEvent skip the question.
    bool ending = false;

    // The last accepted message; each new one overwrites all three fields.
    int receivedKey = 0;
    double receivedNumber = 0;
    QByteArray receivedText;
};

} // namespace Velocor
