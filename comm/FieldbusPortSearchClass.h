#pragma once

#include <QString>
#include <functional>

class TFieldbusSearchPartners;
class TFieldbusTelegramLayer;
class TProgramConfiguration;

// The search face of the fieldbus-start progress window: a heading, one info line and a
// stop button instead of the gauge.  Info formats take the port number as "%1".
class TFieldbusPortSearchProgress
{
public:
    virtual ~TFieldbusPortSearchProgress() = default;

    // The info line is the format filled with 1; the stop flag is cleared.
    virtual void ComPortSuche_einrichten(const QString& heading, const QString& infoFormat,
                                         const QString& buttonCaption) = 0;
    virtual void ComPortSuche_aktualisieren(const QString& infoFormat, int portNumber) = 0;
    // The text is formatted with the number unless the number is 0.
    virtual void ComPortSuche_abschliessen(const QString& text, int number, const QString& buttonCaption) = 0;
    // The stop button was pressed since the search face was set up.
    virtual bool isSearchStopped() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// What the search reaches the serial port, the bus and the user through.
struct TFieldbusPortSearchLinks
{
    TFieldbusTelegramLayer& layer;
    // The interface program, started for the search where it does not run.
    TFieldbusSearchPartners& partners;
    // Opens COMn; the system code of the open: 0 opened, 5 in use, anything else absent.
    std::function<int(int portNumber)> openPort;
    std::function<void()> closePort;
    // A wait that keeps the event loop running, so the stop button is heard.
    std::function<void(int ms)> pause;
    TFieldbusPortSearchProgress& progress;
};

// The search for the serial port of the fieldbus interface: COM 1 to COM 9 are opened in
// turn, every port that exists is listed in the configuration, and the one whose interface
// answers its version query becomes the active port.
class TFieldbusPortSearch
{
public:
    static constexpr int firstPort = 1;
    static constexpr int lastPort = 9;
    static constexpr int skippedPortPauseMs = 200;
    static constexpr int openedCode = 0;
    static constexpr int accessDeniedCode = 5;

    explicit TFieldbusPortSearch(const TFieldbusPortSearchLinks& links) : links(links) {}

    // False without searching when the interface has answered already in this run.
    bool search(TProgramConfiguration& configuration);

private:
    void probePort(TProgramConfiguration& configuration, int portNumber);

    TFieldbusPortSearchLinks links;
};
