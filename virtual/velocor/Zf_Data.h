#pragma once

#include "virtual/velocor/Zf_Type.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace Velocor {

// The simulated centrifuge: its values, status words and change masks, the state machine
// that the panel's keys and the run tick move, and its answers on the bus. Time reaches it
// only through the two tick operations, which the window's timers call.
class TZentrifuge
{
public:
    static constexpr int maxBarcodeLength = 23;

    TZentrifuge();

    void InitSimulationData();

    // The bus. `data`: the telegram data as Bridgmar relays them (address in two hexadecimal
    // digits, command letter, arguments). Returns the answer, or nothing when there is none.
    QByteArray Telegramm_bearbeiten(const QByteArray& data);
    bool Zentrifugenadresse_korrekt(const QByteArray& data) const;
    QByteArray Konfigurationsanfrage_beantworten() const;
    QByteArray Versionsanfrage_beantworten() const;
    void Freigabetelegramm_bearbeiten(char mode);
    void Verbergetelegramm_bearbeiten(char mode);
    void Sperrtelegramm_bearbeiten(char mode);
    QByteArray Wertetelegramm_bearbeiten(const QByteArray& arguments);
    QByteArray Zustandstelegramm_bearbeiten(const QByteArray& arguments);
    void Displaytelegramm_bearbeiten(const QByteArray& arguments);
    void LEDStatus_auswerten();

    void SetStatusFlags(TStatusFlags flags);
    void ClearStatusFlags(TStatusFlags flags);
    // Whether all of `flags` are set.
    bool StatusFlagSet(TStatusFlags flags) const;

    // The panel's keys.
    void switchOnOff();
    void closeLid();
    void openLid();
    void quickStop();
    void startStop();
    void beginSetpoints();
    void enterSetpoints();
    // One value typed into the set-value editor: empty when taken, else the refusal.
    QString enterSetpoint(int parameter, const QString& text);
    void sendBarcode(const QString& text);
    void chooseSpeedDisplay(int parameter);
    void chooseRotor(const QString& name);
    void chooseBucket(const QString& name);

    // Every 500 ms while runTickActive(), and every second.
    void TimerTimer();
    void TempTimerTimer();

    void ApplySetpoints();
    void StartTemperatureRamp(int target);
    static int Rotordaten_ermitteln(const QString& rotor);

    // The five display panels: acceleration and braking profile, speed, time, temperature.
    std::array<QString, 5> BuildPanelTexts() const;
    QString FormatRunTime(int value) const;

    void setBusAddress(int address) { busAddress = address; }
    int BusAddress() const { return busAddress; }

    TState state() const { return zustand; }
    bool switchedOn() const { return !StatusFlagSet(sfSwitchedOff); }
    bool setpointMode() const { return sollwertModus; }
    bool acceptsSetpointEntry() const { return sollwertModus && switchedOn(); }
    bool lidClosable() const;
    bool readerLocked() const { return StatusFlagSet(sfReaderLocked); }
    bool runTickActive() const { return laufzeitgeber; }
    int speedDisplay() const { return drehzahlAnzeige; }
    int actualValue(int parameter) const { return istwerte[parameter]; }
    int setValue(int parameter) const { return sollwerte[parameter]; }
    int editValue(int parameter) const { return editSollwerte[parameter]; }
    quint16 statusWord1() const { return quint16(statusFlags); }
    quint16 statusWord2() const { return quint16(statusFlags >> 16); }
    quint16 changeMask(int group) const { return aenderungsmasken[group]; }
    QString topLine() const { return oberzeile; }
    QString bottomLine() const { return unterzeile; }

private:
    using tWerte = std::array<int, parameterCount>;

    void setState(TState state);
    TState readyState() const;
    TState brakingState() const;
    bool inhibited() const { return StatusFlagSet(sfStartInhibited); }
    int speed() const { return istwerte[pRevolutions]; }
    void changeActual(int parameter, int value);
    void markActual(int index) { aenderungsmasken[actualGroup] |= quint16(1u << index); }
    void markSet(int index) { aenderungsmasken[setGroup] |= quint16(1u << index); }
    void applyEditedValue(int parameter);
    // An answer payload: the template's "aa" becomes the bus address in hexadecimal.
    QByteArray answer(const QByteArray& payloadTemplate) const;

    const tProfil& accelerationCurve() const;
    const tProfil& brakingCurve() const;
    void advanceCurve();
    void recomputeCurveTime();
    void followCurve();
    void checkTarget();
    void countRunTime();

    int busAddress = 0;
    TState zustand = TState::Off;
    quint32 statusFlags = 0;
    std::array<quint16, 2> aenderungsmasken{};
    quint16 zeitstempel = 0;
    QByteArray pendingBarcode;
    QString oberzeile;
    QString unterzeile;
    QString rotorname;

    tWerte istwerte{};
    tWerte sollwerte{};
    tWerte editSollwerte{};
    bool sollwertModus = false;
    int drehzahlAnzeige = pRevolutions;

    int zieldrehzahl = 0;
    float kurvenzeit = 0;   // tenths of a second on the active curve
    float laufsekunden = 0; // seconds spent accelerating and holding
    bool profilGeaendert = false;
    bool kurvenNeustart = false;
    bool laufzeitgeber = false;

    int tempZiel = 0;
    double tempDifferenz = 0;
    double tempMitte = 0;
    double tempX = 0; // runs from minus to plus the cube root of half the difference
};

} // namespace Velocor
