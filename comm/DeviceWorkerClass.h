#pragma once

#include <QByteArray>
#include <QtGlobal>

// The carrier of a network device's requests, one at a time.  The device hands a request
// over only while the carrier is done, and takes the answer once a status code is there;
// the carrier stores the response and error texts before the status code and marks itself
// done last, so that whatever the device reads after seeing the status is complete.
class TDeviceWorker
{
public:
    virtual ~TDeviceWorker() = default;

    // Only while isDone(): the request goes out, the previous answer is forgotten.
    virtual void startReadRequest(const QByteArray& signature, const QByteArray& path) = 0;
    virtual void startBodyRequest(const QByteArray& signature, const QByteArray& path,
                                  const QByteArray& body) = 0;

    virtual bool isDone() const = 0;
    // The HTTP status of the answer; 600 or 601 when no answer could be had; 0 while none.
    virtual qint32 statusCode() const = 0;
    bool hasReply() const { return statusCode() != 0; }
    // Valid once hasReply() holds, until the next request.
    virtual const QByteArray& responseText() const = 0;
    // The body of a refused request: an object whose "message" gives the device's reason.
    virtual const QByteArray& errorText() const = 0;
};
