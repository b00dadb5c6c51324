#pragma once

#include "comm/DeviceWorkerClass.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// This build's carrier of a network device's requests: a thread of its own that takes
// each request over and marks it finished without a status code, so that every request
// ends in the device's time-out.  Nothing goes over the network, so the request itself
// is not kept.
//
// The hand-over: the main thread starts a request only while done is set, clears the
// answer and done and wakes the thread; the thread writes the answer's texts, then the
// status code (release), then done (release); the main thread reads the texts only after
// it has seen a status code (acquire).
class TDeviceComThread final : public TDeviceWorker
{
public:
    explicit TDeviceComThread(const QString& host);
    // Ends the thread and waits for it.
    ~TDeviceComThread() override;
    TDeviceComThread(const TDeviceComThread&) = delete;
    TDeviceComThread& operator=(const TDeviceComThread&) = delete;

    void startReadRequest(const QByteArray& signature, const QByteArray& path) override;
    void startBodyRequest(const QByteArray& signature, const QByteArray& path,
                          const QByteArray& body) override;

    bool isDone() const override { return done.load(std::memory_order_acquire); }
    qint32 statusCode() const override { return status.load(std::memory_order_acquire); }
    const QByteArray& responseText() const override { return response; }
    const QByteArray& errorText() const override { return error; }

    // "http://" + host + ":800/v2": every path is appended to it.
    const QByteArray& baseUrl() const { return url; }

private:
    void handOver();
    void Execute();

    const QByteArray url;
    // Written by the thread before the status code, emptied by the main thread while done
    // is set.
    QByteArray response;
    QByteArray error;
    std::atomic<qint32> status{0};
    std::atomic<bool> done{true};

    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;    // guarded by mutex
    bool terminated = false; // guarded by mutex
    // Started last, once every field above exists.
    std::thread thread;
};
