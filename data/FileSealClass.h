#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The seal of a file that only this program may write (a kept run, a kept access-history
// entry): its first line is a fingerprint, made with the installation's fingerprint constant
// as rows are signed, over a prefix that names the kind of file and the rest of the file.
// The prefix keeps the seal of one kind of file from passing for another kind's, or for a
// row's fingerprint.
class TFileSeal
{
public:
    // The fingerprint of a stream, as the database handler makes a row's.
    using TFingerprint = std::function<QString(const QByteArray& stream)>;

    TFileSeal(QByteArray kind, TFingerprint fingerprint);

    // The content of the file: the seal's line, then the body.
    QByteArray sealed(const QByteArray& body) const;
    // The body, when the content carries its seal; nothing when it does not (no seal line, a
    // body changed or cut off since, another kind of file).
    std::optional<QByteArray> bodyOf(const QByteArray& content) const;

private:
    QByteArray sealOf(const QByteArray& body) const;

    QByteArray kind;
    TFingerprint fingerprint;
};
