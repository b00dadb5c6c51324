#pragma once

// A network centrifuge as the tests and the tick benchmark play it: a worker that answers
// every request the way a device would (who owns it, its status, sync mode, lock state,
// runs, PIN changes and locked users), with answers scripted per request where a test
// wants something else, each after a chosen number of ticks.

#include "comm/DeviceWorkerClass.h"
#include "data/SimpleJsonClass.h"

#include <QByteArray>
#include <deque>
#include <map>
#include <optional>
#include <vector>

struct TScriptedAnswer
{
    TScriptedAnswer(qint32 code = 200, const QByteArray& response = {}, const QByteArray& refusal = {},
                    int ticks = 0)
        : status(code), body(response), error(refusal), afterTicks(ticks)
    {}

    qint32 status;
    QByteArray body;
    QByteArray error;
    // Ticks until the answer is there; the worker is busy until then.
    int afterTicks;
};

struct TSentRequest
{
    bool write;
    QByteArray path;
    QByteArray signature;
    QByteArray body;
};

class TScriptedDevice final : public TDeviceWorker
{
public:
    // "GET /status", "POST /sync-mode", ...: the request's key for scripted answers.
    static QByteArray keyOf(bool write, const QByteArray& path) { return (write ? "POST " : "GET ") + path; }

    // --- The device as its answers show it ---
    bool claimed = false;
    QByteArray owner;
    bool syncModeAvailable = false;
    bool syncMode = false;
    bool locked = false;
    QByteArray runs = "[]";
    QByteArray changedPins = "[]";
    QByteArray lockedUsers = R"({"userIds":[]})";
    // Nothing is ever answered: every request ends in the device's time-out.
    bool silent = false;
    // Answers that come before the device's own, each used once, per request key.
    std::map<QByteArray, std::deque<TScriptedAnswer>> scripted;

    std::vector<TSentRequest> requests;
    // Off where nobody reads them (the benchmark), so that they do not pile up.
    bool recordRequests = true;

    void script(const QByteArray& key, const TScriptedAnswer& answer) { scripted[key].push_back(answer); }

    // One tick passes.
    void advance()
    {
        if (waiting && --waiting->afterTicks <= 0) {
            deliver(*waiting);
            waiting.reset();
        }
    }

    void startReadRequest(const QByteArray& signature, const QByteArray& path) override
    {
        take({false, path, signature, QByteArray()});
    }
    void startBodyRequest(const QByteArray& signature, const QByteArray& path, const QByteArray& body) override
    {
        take({true, path, signature, body});
    }
    bool isDone() const override { return !waiting; }
    qint32 statusCode() const override { return status; }
    const QByteArray& responseText() const override { return response; }
    const QByteArray& errorText() const override { return error; }

    std::vector<QByteArray> sentKeys() const
    {
        std::vector<QByteArray> keys;
        for (const TSentRequest& request : requests)
            keys.push_back(keyOf(request.write, request.path));
        return keys;
    }

private:
    void take(const TSentRequest& request)
    {
        if (recordRequests)
            requests.push_back(request);
        status = 0;
        response.clear();
        error.clear();
        if (silent)
            return;
        const TScriptedAnswer answer = answerTo(request);
        if (answer.afterTicks > 0)
            waiting = answer;
        else
            deliver(answer);
    }

    void deliver(const TScriptedAnswer& answer)
    {
        response = answer.body;
        error = answer.error;
        status = answer.status;
    }

    TScriptedAnswer answerTo(const TSentRequest& request)
    {
        auto found = scripted.find(keyOf(request.write, request.path));
        if (found != scripted.end() && !found->second.empty()) {
            const TScriptedAnswer answer = found->second.front();
            found->second.pop_front();
            return answer;
        }
        return request.write ? takeWrite(request) : TScriptedAnswer{200, readAnswer(request.path)};
    }

    QByteArray readAnswer(const QByteArray& path) const
    {
        if (path == "/config/quorlane-plus-mode")
            return claimed ? R"({"active":true,"quorlanePlusId":")" + owner + R"("})"
                           : QByteArray(R"({"active":false})");
        if (path == "/status")
            return QByteArray(R"({"deviceName":"Scripted","state":8,"syncModeAvailable":)") +
                   (syncModeAvailable ? "true" : "false") + "}";
        if (path == "/runs")
            return runs;
        if (path == "/users/changed-pins")
            return changedPins;
        if (path == "/users/locked-users")
            return lockedUsers;
        if (path == "/locked")
            return locked ? R"({"locked":true})" : R"({"locked":false})";
        if (path == "/sync-mode")
            return syncMode ? R"({"active":true})" : R"({"active":false})";
        return QByteArray();
    }

    TScriptedAnswer takeWrite(const TSentRequest& request)
    {
        const TJSONParser body(request.body);
        const TJSONValue* active = body.error ? nullptr : body.getValue("active");
        if (request.path == "/config/quorlane-plus-mode" && active) {
            claimed = active->asBoolean();
            const TJSONValue* id = body.getValue("quorlanePlusId");
            owner = claimed && id ? id->asString() : QByteArray();
        } else if (request.path == "/sync-mode" && active) {
            syncMode = active->asBoolean();
        } else if (request.path == "/locked") {
            locked = body.getValue("locked") && body.getValue("locked")->asBoolean();
        }
        return TScriptedAnswer{200, QByteArray()};
    }

    qint32 status = 0;
    QByteArray response;
    QByteArray error;
    std::optional<TScriptedAnswer> waiting;
};
