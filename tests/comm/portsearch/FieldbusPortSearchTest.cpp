/*
 * Exercises the search for the serial port that the fieldbus interface is connected to. A bench
 * replaces opening a port with a lambda that returns a per-port code, and records the opened
 * ports, the closes and the pauses. The scripted interface answers the version query only while
 * its own port is open. A progress double records the dialog lines and can press stop at a chosen
 * port. The tests check the listed port names and numbers, the active port chosen, where the scan
 * stops, the final message, and that no search is made once the interface has already answered.
 */
#include "comm/FieldbusPortSearchClass.h"
#include "tests/support/ScriptedBus.h"

#include <gtest/gtest.h>

namespace {

// The version reply the scripted interface gives, framed for address 0.
const QByteArray versionAnswer = framed(0, 0, "SV0934V01");

class TRecordingSearchProgress final : public TFieldbusPortSearchProgress
{
public:
    void ComPortSuche_einrichten(const QString& heading, const QString& infoFormat,
                                 const QString& buttonCaption) override
    {
        // Records the heading, the info text filled with port 1, and the button caption as one
        // pipe-joined line, and clears any earlier stop.
        lines << heading + u'|' + infoFormat.arg(1) + u'|' + buttonCaption;
        stopped = false;
    }
    void ComPortSuche_aktualisieren(const QString& infoFormat, int portNumber) override
    {
        lines << infoFormat.arg(portNumber);
        // Once port stopAtPort is announced, isSearchStopped returns true at the search's next
        // check.
        if (portNumber == stopAtPort)
            stopped = true;
    }
    void ComPortSuche_abschliessen(const QString& text, int number, const QString& buttonCaption) override
    {
        // A number of 0 leaves the text unformatted, as in the not-found message.
        lines << (number ? text.arg(number) : text) + u'|' + buttonCaption;
    }
    bool isSearchStopped() const override { return stopped; }
    void show() override { visible = true; }
    void hide() override { visible = false; }

    QStringList lines;
    bool stopped = false;
    bool visible = false;
    // The stop button is pressed while this port is in hand.
    int stopAtPort = 0;
};

struct TPortSearchBench
{
    TPortSearchBench()
    {
        bus.connectInterface();
        // The connection telegrams are cleared so that queries() counts only what the search
        // itself sends.
        bus.interface.sent.clear();
    }

    // Every port answers its open with its code (absent when not given); the interface
    // answers only while its own port is open, any other open port stays quiet.
    bool search(const QMap<int, int>& openCodes, int interfacePort)
    {
        TFieldbusPortSearch search({bus.layer, bus.partners,
                                    [&](int port) {
                                        opened << port;
                                        // Ports missing from openCodes return 2. In the first test
                                        // such a port is left out of the list and followed by a
                                        // 200 ms pause.
                                        const int code = openCodes.value(port, 2);
                                        // Only a code-0 open of the interface's own port gets the
                                        // version answer; any other code-0 open stays silent.
                                        if (code == 0 && port == interfacePort)
                                            bus.interface.answer(versionAnswer);
                                        else if (code == 0)
                                            bus.interface.stayQuiet();
                                        return code;
                                    },
                                    [&] { ++closed; }, [&](int ms) { pauses << ms; }, progress});
        // Returns whether a search was made at all, which is also true when no interface was
        // found.
        return search.search(configuration);
    }

    int queries() const { return int(bus.interface.telegrams().size()); }

    TScriptedBus bus;
    TRecordingSearchProgress progress;
    TProgramConfiguration configuration;
    QList<int> opened;
    QList<int> pauses;
    int closed = 0;
};

} // namespace

TEST(FieldbusPortSearch, ListsPortsThatExistAndStopsAtTheInterface)
{
    TPortSearchBench bench;
    // Port 1 opens with code 5, port 2 uses the default, and ports 3 and 4 open with code 0; the
    // interface sits on port 3.
    EXPECT_TRUE(bench.search({{1, 5}, {3, 0}, {4, 0}}, 3));
    const TSystemConfig& system = bench.configuration.systemConfig;
    EXPECT_EQ(system.portNames, QStringList({"COM 1", "COM 3"}));
    EXPECT_EQ(system.portNumbers, QList<std::int32_t>({1, 3}));
    // activePort 1 is the index of COM 3 in the lists, not a port number.
    EXPECT_EQ(system.activePort, 1);
    EXPECT_EQ(bench.opened, QList<int>({1, 2, 3})) << "stops before port 4";
    EXPECT_EQ(bench.queries(), 1) << "the port in use is not probed";
    EXPECT_EQ(bench.pauses, QList<int>({200})) << "only after the absent port 2";
    EXPECT_EQ(bench.closed, 2);
    EXPECT_EQ(bench.progress.lines,
              QStringList({"Schnittstellensuche|Prüfe Schnittstelle: COM 1|Suche abbrechen",
                           "Prüfe Schnittstelle: COM 1", "Prüfe Schnittstelle: COM 2",
                           "Prüfe Schnittstelle: COM 3", "Interface gefunden an COM 3|Fenster schließen"}));
    EXPECT_TRUE(bench.progress.visible);
    EXPECT_TRUE(bench.bus.layer.isPollingMode());
}

TEST(FieldbusPortSearch, EndsWithoutInterfaceOrWhenStopped)
{
    struct Case
    {
        const char* name;
        int stopAtPort;
        QStringList names;
    };
    const Case cases[] = {
        {"nothing found", 0, {"COM 2", "COM 5"}},
        {"stopped at port 2", 2, {"COM 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPortSearchBench bench;
        bench.progress.stopAtPort = c.stopAtPort;
        // Starting from 4 shows that the search resets activePort to -1 when no interface is
        // found.
        bench.configuration.systemConfig.activePort = 4;
        EXPECT_TRUE(bench.search({{2, 0}, {5, 0}}, 0));
        EXPECT_EQ(bench.configuration.systemConfig.portNames, c.names);
        EXPECT_EQ(bench.configuration.systemConfig.activePort, -1);
        EXPECT_EQ(bench.progress.lines.last(), "Es wurde kein Interface gefunden|Fenster schließen");
    }
}

TEST(FieldbusPortSearch, IsNotMadeOnceTheInterfaceAnswered)
{
    TPortSearchBench bench;
    bench.bus.interface.answer(versionAnswer);
    bench.bus.layer.setPollingMode(false);
    // Once the interface has answered a version query, the search returns false without opening a
    // port, showing the dialog or changing activePort.
    ASSERT_TRUE(bench.bus.layer.queryInterfaceVersion(1));
    bench.bus.layer.setPollingMode(true);
    bench.configuration.systemConfig.activePort = 2;
    EXPECT_FALSE(bench.search({{1, 0}}, 1));
    EXPECT_TRUE(bench.opened.isEmpty());
    EXPECT_TRUE(bench.progress.lines.isEmpty());
    EXPECT_EQ(bench.configuration.systemConfig.activePort, 2);
}
