/*
 * Uses OpenSSL's EVP interface. Each decipher object owns one context, which start() initialises
 * with the key and starting register. Every decipher() call then feeds that same context, so the
 * feedback register carries over from one call to the next. encipherBlock() builds its own
 * short-lived ECB context.
 */
#include "platform/RijndaelCfb8.h"

#include <openssl/evp.h>

namespace {

constexpr int blockSize = 16;

// Nil for a key size Rijndael with 128-bit blocks does not take.
const EVP_CIPHER* aesCipher(qsizetype keySize, bool feedback)
{
    // Maps 16, 24 and 32 bytes to the 128-, 192- and 256-bit variants; any other length gives -1
    // and so no cipher.
    const int index = keySize == 16 ? 0 : keySize == 24 ? 1 : keySize == 32 ? 2 : -1;
    if (index < 0)
        return nullptr;
    const EVP_CIPHER* const cfb8[] = {EVP_aes_128_cfb8(), EVP_aes_192_cfb8(), EVP_aes_256_cfb8()};
    const EVP_CIPHER* const ecb[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    return feedback ? cfb8[index] : ecb[index];
}

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

void TRijndaelCfb8Decipher::TFreeContext::operator()(evp_cipher_ctx_st* freed) const
{
    EVP_CIPHER_CTX_free(freed);
}

TRijndaelCfb8Decipher::TRijndaelCfb8Decipher() : context(EVP_CIPHER_CTX_new()) {}

TRijndaelCfb8Decipher::~TRijndaelCfb8Decipher() = default;

bool TRijndaelCfb8Decipher::start(const QByteArray& key, const QByteArray& startingRegister)
{
    const EVP_CIPHER* cipher = aesCipher(key.size(), true);
    // Recomputed on every call, so a failed restart also stops a stream that was running; a
    // context that could not be allocated fails here too.
    started =
        context && cipher && startingRegister.size() == blockSize &&
        EVP_DecryptInit_ex(context.get(), cipher, nullptr, bytesOf(key), bytesOf(startingRegister)) == 1;
    return started;
}

bool TRijndaelCfb8Decipher::decipher(QByteArray& bytes)
{
    if (!started)
        return false;
    // Nothing to do for empty input, and the feedback register is left as it is.
    if (bytes.isEmpty())
        return true;
    // A stream cipher: the output is exactly as long as the input.
    int written = 0;
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    // Deciphered in place with input and output on the same buffer; the count written must match
    // the length, or the call fails.
    return EVP_DecryptUpdate(context.get(), data, &written, data, int(bytes.size())) == 1 &&
           written == bytes.size();
}

QByteArray TRijndaelCfb8Decipher::encipherBlock(const QByteArray& key, const QByteArray& block)
{
    const EVP_CIPHER* cipher = aesCipher(key.size(), false);
    // The unique_ptr frees the temporary context on every return path.
    const std::unique_ptr<EVP_CIPHER_CTX, TFreeContext> ecb(EVP_CIPHER_CTX_new());
    // Padding is switched off, so one 16-byte block in gives exactly one block out without a final
    // call; any failure gives an empty array.
    if (!cipher || !ecb || block.size() != blockSize ||
        EVP_EncryptInit_ex(ecb.get(), cipher, nullptr, bytesOf(key), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ecb.get(), 0) != 1)
        return {};
    QByteArray result(blockSize, '\0');
    int written = 0;
    if (EVP_EncryptUpdate(ecb.get(), reinterpret_cast<unsigned char*>(result.data()), &written,
                          bytesOf(block), blockSize) != 1 ||
        written != blockSize)
        return {};
    return result;
}
