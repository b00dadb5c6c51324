/*
 * Writes a file as a seal line, the fingerprint of the kind prefix plus the body, followed by the
 * body. Reading splits the content at the first newline and recomputes the seal to check it.
 */
#include "data/FileSealClass.h"

#include <utility>

TFileSeal::TFileSeal(QByteArray kind, TFingerprint fingerprint)
    : kind(std::move(kind)), fingerprint(std::move(fingerprint))
{}

QByteArray TFileSeal::sealOf(const QByteArray& body) const
{
    return fingerprint(kind + body).toLatin1();
}

QByteArray TFileSeal::sealed(const QByteArray& body) const
{
    return sealOf(body) + '\n' + body;
}

std::optional<QByteArray> TFileSeal::bodyOf(const QByteArray& content) const
{
    const qsizetype end = content.indexOf('\n');
    // No newline (-1) or an empty seal line (0) is refused at once.
    if (end <= 0)
        return std::nullopt;
    QByteArray body = content.mid(end + 1);
    if (content.left(end) != sealOf(body))
        return std::nullopt;
    return body;
}
