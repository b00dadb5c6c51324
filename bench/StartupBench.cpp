// The cold start of the program up to its main window on the screen, against a bare Qt
// Widgets window started the same way, and against a window with nothing but menus, a
// tool bar and a status bar: a new process each time, on an X server (the one of DISPLAY,
// else a private Xvfb) in a session with a message bus, as a desktop has one (the one of
// DBUS_SESSION_BUS_ADDRESS, else a private one), timed from the start of the process to
// the X server's notice that its first top-level window is mapped.  The program starts on
// an installed data folder: its boot reads the registry before the window maps and the
// database right after; the boot's designed delay comes after the window and is not
// counted.
#include "DesktopSessionClass.h"
#include "FigureReporterClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr int mapTimeoutMs = 20000;

QString displayName;
QString sessionBusAddress;

// Hears the X server's map notices of top-level windows.
class TMapWatch
{
public:
    TMapWatch()
    {
        connection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~TMapWatch() { xcb_disconnect(connection); }

    bool usable() const { return !xcb_connection_has_error(connection); }

    // Whether a window other than a menu or tooltip was mapped in time.
    bool waitForMap()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(mapTimeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                free(event);
                if (mapped)
                    return true;
            }
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&readable, 1, 50);
        }
        return false;
    }

    // What the ended process left (unmaps, destructions) goes before the next start.
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            free(event);
    }

private:
    xcb_connection_t* connection = nullptr;
};

// Folders of a user of their own, with the program's data installed from its defaults.
class TStartFolders
{
public:
    TStartFolders()
    {
        for (const char* name : {"data", "config", "cache"})
            QDir(folder.path()).mkpath(QLatin1String(name));
        const QString data = folder.filePath(QStringLiteral("data/Quorlane Plus/"));
        QDir().mkpath(data);
        for (const char* name : {"Quorlane.data", "Quorlane.config"})
            QFile::copy(QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/") + QLatin1String(name),
                        data + QLatin1String(name));
    }

    // A new runtime folder per start, so that no lock or socket of the last one is met.
    QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = folder.filePath(QStringLiteral("run%1").arg(++starts));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("DISPLAY"), displayName);
        if (!sessionBusAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

private:
    QTemporaryDir folder;
    int starts = 0;
};

void startUntilMapped(benchmark::State& state, const QString& program)
{
    // One connection for the whole run: a server started without -noreset resets when its
    // last client leaves, and a start during the reset maps nothing.
    static TMapWatch watch;
    if (!watch.usable()) {
        state.SkipWithError("no X server");
        return;
    }
    TStartFolders folders;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(folders.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        watch.drain();
        const auto start = std::chrono::steady_clock::now();
        process.start(program, {});
        const bool mapped = watch.waitForMap();
        const auto end = std::chrono::steady_clock::now();
        process.kill();
        process.waitForFinished(5000);
        if (!mapped) {
            state.SkipWithError("no window was mapped");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_MainWindowStart(benchmark::State& state)
{
    startUntilMapped(state, QStringLiteral(QUORLANE_BIN_DIR "/quorlane-plus"));
}
BENCHMARK(BM_MainWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareWindowStart(benchmark::State& state)
{
    startUntilMapped(state, QCoreApplication::applicationDirPath() + QStringLiteral("/bare-window"));
}
BENCHMARK(BM_BareWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MenuWindowStart(benchmark::State& state)
{
    startUntilMapped(state, QCoreApplication::applicationDirPath() + QStringLiteral("/menu-window"));
}
BENCHMARK(BM_MenuWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TDesktopSession session;
    displayName = session.display();
    sessionBusAddress = session.sessionBusAddress();
    return runBenchmarksWithFigures(
        argc, argv,
        {ratioFigure("mapped main window / bare window", "BM_MainWindowStart", "BM_BareWindowStart", 1.5),
         ratioFigure("mapped main window / window with menus only", "BM_MainWindowStart", "BM_MenuWindowStart",
                     1.5)});
}
