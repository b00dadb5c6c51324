#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

// Writes run protocols as the foreign writer of enciphered files does (this system only
// reads them): the bytes of every line enciphered as one stream with AES-192 in 8-bit cipher
// feedback mode (key: the pass phrase's SHA-1 digest and four zero bytes; starting register:
// a zero block enciphered with the key), each line in Base64, then "$" and the CRC-32 in hex
// of the lines joined with CR LF, over the first (length mod 65536) bytes.
class TEncipheredRunFileWriter
{
public:
    explicit TEncipheredRunFileWriter(const QByteArray& passPhrase)
    {
        key = QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha1) + QByteArray(4, '\0');
        startingRegister = run(EVP_aes_192_ecb(), QByteArray(16, '\0'), {}, false);
    }

    // The enciphered lines without the checksum line.
    QList<QByteArray> encipher(const QList<QByteArray>& plainLines) const
    {
        QByteArray stream;
        for (const QByteArray& line : plainLines)
            stream += line;
        const QByteArray enciphered = run(EVP_aes_192_cfb8(), stream, startingRegister, true);
        QList<QByteArray> lines;
        qsizetype at = 0;
        for (const QByteArray& line : plainLines) {
            lines << enciphered.mid(at, line.size()).toBase64();
            at += line.size();
        }
        return lines;
    }

    static QByteArray checksumLine(const QList<QByteArray>& lines)
    {
        const QByteArray text = joined(lines);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.constData()),
                                uInt(text.size() % 65536));
        return "$" + QByteArray::number(quint32(crc), 16).toUpper().rightJustified(8, '0');
    }

    // The whole file of enciphered lines and their checksum.
    QByteArray file(const QList<QByteArray>& plainLines) const
    {
        const QList<QByteArray> lines = encipher(plainLines);
        return joined(lines + QList<QByteArray>{checksumLine(lines)});
    }

    static QByteArray joined(const QList<QByteArray>& lines)
    {
        QByteArray text;
        for (const QByteArray& line : lines)
            text += line + "\r\n";
        return text;
    }

private:
    QByteArray run(const EVP_CIPHER* cipher, const QByteArray& input, const QByteArray& iv, bool withIv) const
    {
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
        const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
        const auto* ivBytes = withIv ? reinterpret_cast<const unsigned char*>(iv.constData()) : nullptr;
        EVP_EncryptInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes);
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        QByteArray output(input.size() + 16, '\0');
        int written = 0;
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(output.data()), &written,
                          reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()));
        output.truncate(written);
        return output;
    }

    QByteArray key;
    QByteArray startingRegister;
};
