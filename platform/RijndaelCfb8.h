#pragma once

#include <QByteArray>
#include <memory>

struct evp_cipher_ctx_st;

// Rijndael with 128-bit blocks (AES) in 8-bit cipher feedback mode, deciphering one stream
// that may arrive in pieces: the shift register runs on from one call to the next.  The
// key has 16, 24 or 32 bytes, the starting register 16.
class TRijndaelCfb8Decipher
{
public:
    TRijndaelCfb8Decipher();
    ~TRijndaelCfb8Decipher();
    TRijndaelCfb8Decipher(const TRijndaelCfb8Decipher&) = delete;
    TRijndaelCfb8Decipher& operator=(const TRijndaelCfb8Decipher&) = delete;

    // False for a key or register of the wrong size; the stream then deciphers nothing.
    bool start(const QByteArray& key, const QByteArray& startingRegister);
    // Deciphers the next bytes of the stream in place; false when the stream was not
    // started.
    bool decipher(QByteArray& bytes);

    // One block enciphered on its own (electronic code book), as a starting register is
    // often made; empty for a key or block of the wrong size.
    static QByteArray encipherBlock(const QByteArray& key, const QByteArray& block);

private:
    struct TFreeContext
    {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    std::unique_ptr<evp_cipher_ctx_st, TFreeContext> context;
    bool started = false;
};
