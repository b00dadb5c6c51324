#include "comm/DeviceComThreadClass.h"

TDeviceComThread::TDeviceComThread(const QString& host)
    : url("http://" + host.toUtf8() + ":800/v2"), thread([this] { Execute(); })
{}

TDeviceComThread::~TDeviceComThread()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        terminated = true;
    }
    wake.notify_one();
    thread.join();
}

void TDeviceComThread::startReadRequest(const QByteArray&, const QByteArray&)
{
    handOver();
}

void TDeviceComThread::startBodyRequest(const QByteArray&, const QByteArray&, const QByteArray&)
{
    handOver();
}

void TDeviceComThread::handOver()
{
    // Done was seen set (acquire), so the thread no longer touches the texts.
    response.clear();
    error.clear();
    status.store(0, std::memory_order_relaxed);
    done.store(false, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        pending = true;
    }
    wake.notify_one();
}

void TDeviceComThread::Execute()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return pending || terminated; });
        if (terminated)
            return;
        pending = false;
        // This build carries nothing out: the status code stays 0, so the request counts
        // as unanswered.
        done.store(true, std::memory_order_release);
    }
}
