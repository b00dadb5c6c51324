#pragma once

#include "comm/Brdcast.h"
#include "comm/BroadcastKey.h"
#include "comm/Execfile.h"
#include "comm/Sleeper.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>

namespace Bridgmar {

class TProgramShell;

// The virtual fieldbus interface: checks the main program's telegrams as the interface
// would, answers what the interface itself answers, starts one Velocor per bus address
// and relays requests to it and its answers back.
class TWndMain : public QWidget
{
public:
    static constexpr int maxAddress = 30;

    // `parameters`: the command line without the program name.
    TWndMain(const QStringList& parameters, TProgramShell& shell, QWidget* parent = nullptr);

    void FormShow();
    void MenuQuitClick();

    void TransmitterBroadcastMsg(const QByteArray& text, double number, int key, MessageHandle sender);
    void DecodeTimerEvent();
    void TransmitTimeout_starten(int ms);
    void TransmitTimerEvent();

    void Velocornliste_loeschen();
    void Zentrifugen_starten(const QByteArray& list);
    void VeloStartTimerEvent();
    void Zentrifuge_registrieren(const QByteArray& handleText);
    void Zentrifugenstart_melden();
    void Zentrifuge_abmelden(const QByteArray& addressText);
    // The Velocors of the listed bus addresses, or all of them for an empty list.
    void Zentrifugen_beenden(const QByteArray& list = {});
    void Anwendung_beenden();

    bool Zelbustelegramm_auswerten(const QByteArray& text);
    bool Zelbustelegramm_pruefen();
    int Kommandotelegramm_auswerten() const;
    bool Zentrifugentelegramm_senden();
    bool Zentrifugentelegramm_auswerten(const QByteArray& text);

    void Zelbustelegramm_senden();
    void Zelbusfehler_senden();
    void Softwareversion_senden();
    void Busfehler_senden(int code);
    void Zelbusacknoledge_senden();
    void Zelbusenquire_senden();
    void Zelbusuebertragung_ausfuehren(const QByteArray& text);

    MessageHandle OwnHandle() const { return Transmitter.OwnHandle(); }
    bool isConnected() const { return connected; }
    MessageHandle centrifugeHandle(int address) const { return velocorHandles[address]; }

protected:
    // Closing the window ends the program, as closing a main window does.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void placeTopRight();
    void connectToStarter();
    bool acceptsFrom(int key, const QByteArray& text, MessageHandle sender) const;
    // The address whose Velocor the sender is, while its greeting is awaited; 0 otherwise.
    int greetingAddress(MessageHandle sender) const;
    int registeredAddress(MessageHandle sender) const;
    void startCentrifuge(int address);
    void handleBusTelegram(const QByteArray& text);
    void handleInterfaceCommand();
    void sendTelegram(int address, int type, const QByteArray& payload);
    void sendTo(MessageHandle target, BroadcastKey key, const QByteArray& text, double number = 0);

    const QStringList parameters;
    TProgramShell& shell;

    TBroadcast Transmitter;
    QTimer TransmitTimer;
    QTimer DecodeTimer;
    QTimer VeloStartTimer;
    TExecFile ExecFile;
    TSleeper Sleeper;

    MessageHandle quorlaneHandle = 0;
    std::array<bool, maxAddress + 1> startFlags{};
    std::array<MessageHandle, maxAddress + 1> velocorHandles{};
    // Per address, the Velocor started for it whose greeting is awaited, also after its
    // round's wait (a loaded machine may take longer to start it), and its place in the round.
    std::array<qint64, maxAddress + 1> greetingProcesses{};
    std::array<int, maxAddress + 1> roundPlaces{};
    int startedCount = 0;
    // The addresses started in the current round, reported when it is over.
    QByteArrayList startedAddresses;
    bool roundRunning = false;
    bool roundRequested = false;

    int receivedKey = 0;
    double receivedNumber = 0;
    QByteArray receivedText;
    MessageHandle receivedSender = 0;

    int telegramAddress = 0;
    int telegramType = 0;
    QByteArray telegramData;
    int telegramError = 0;
    int answerAddress = 0;
    QByteArray answerData;

    bool timeOut = false;
    bool connected = false;
};

} // namespace Bridgmar
