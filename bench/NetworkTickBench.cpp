// The CPU time of one tick of the communication handler over 100 network devices that
// are connected and polled (status every fifth tick) by scripted workers that answer at
// once.  It must stay under 0.5% of the 1000 ms tick: the counter tickCpuPercent is that
// share.
#include "QtBenchmarkMain.h"
#include "ThreadCpuTime.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/UnusedDeviceUsers.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/DeviceDataSourceClass.h"

#include <QCoreApplication>
#include <QObject>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int deviceCount = 100;
constexpr double tickSeconds = TCommunicationHandler::tickIntervalMs / 1000.0;
const QByteArray installationId = "5f1c0a9e-27b4-83d6-e0";

class TIdleDeviceData final : public TDeviceDataSource
{
public:
    QByteArray installationId() const override { return ::installationId; }
    QByteArray buildDataBody(quint32, qint64) const override { return "[]"; }
    void dataSent(quint32, qint64) override {}
};

// The users and instruments behind the real-time data are not reached while the devices
// only poll.
struct TPolledDevices : TUnusedDeviceUsers
{
    TPolledDevices()
    {
        TCommunicationSeams seams;
        seams.createWorker = [this](const QString&) {
            auto worker = std::make_unique<TScriptedDevice>();
            worker->claimed = true;
            worker->owner = installationId;
            worker->recordRequests = false;
            workers.push_back(worker.get());
            return worker;
        };
        seams.launchDeviceProgram = [](MessageHandle, qint64, const QString&) { return qint64(0); };
        seams.createTimer = [] { return std::make_unique<TManualTimer>(); };
        handler = std::make_unique<TCommunicationHandler>(data, realtime, "0123456789abcdef01234567", seams);
        handler->registerNotificationWindow(&statusWindow);
        for (int id = 1; id <= deviceCount; ++id) {
            realtime.addInstrument(id);
            handler->addNetworkDevice(QStringLiteral("10.0.%1.%2").arg(id / 256).arg(id % 256), id);
        }
        handler->startCommunication();
        // Connected and polling; spread over the poll's five ticks by nothing but the
        // order in which they reach it.
        for (int i = 0; i < 20; ++i)
            tick();
    }

    void tick()
    {
        handler->onCommunicationTimer();
        // The status window takes its notices from the event loop.
        QCoreApplication::sendPostedEvents(&statusWindow);
    }

    bool allPolling() const
    {
        for (int i = 0; i < handler->deviceCount(); ++i) {
            const qint32 state = handler->device(i).getState();
            if (state != ndsIdle && state != ndsStatusRequested)
                return false;
        }
        return true;
    }

    TIdleDeviceData data;
    QObject statusWindow;
    std::vector<TScriptedDevice*> workers;
    std::unique_ptr<TCommunicationHandler> handler;
};

void BM_NetworkTick(benchmark::State& state)
{
    TPolledDevices devices;
    if (!devices.allPolling()) {
        state.SkipWithError("the devices did not reach the polling");
        return;
    }
    const double cpuBefore = threadCpuSeconds();
    for (auto _ : state)
        devices.tick();
    const double cpuPerTick = (threadCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["tickCpuPercent"] = cpuPerTick / tickSeconds * 100;
    state.counters["devices"] = deviceCount;
}
BENCHMARK(BM_NetworkTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv,
                           {counterFigure("network tick of 100 devices: CPU share of the 1000 ms tick (%)",
                                          "BM_NetworkTick", "tickCpuPercent", 0.5)});
}
