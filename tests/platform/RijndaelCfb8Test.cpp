// The Rijndael decipher against the known answers of NIST SP 800-38A.
#include "platform/RijndaelCfb8.h"

#include <gtest/gtest.h>

namespace {

// Known-answer values from the standard named above: a 24-byte key, a 16-byte starting register,
// and 18 bytes each of cipher and plain text.
const QByteArray key192 = QByteArray::fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray register192 = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray cipherText = QByteArray::fromHex("cda2521ef0a905ca44cd057cbf0d47a0678a");
const QByteArray plainText = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d");

// CFB8-AES192.Decrypt, handed over in pieces as the lines of a file arrive.
TEST(RijndaelCfb8, DeciphersOneStreamAcrossCalls)
{
    TRijndaelCfb8Decipher decipher;
    ASSERT_TRUE(decipher.start(key192, register192));
    // The cut after 5 bytes falls inside the first block, and with the empty call it shows that
    // the register carries over between calls; decipher works in place.
    QByteArray first = cipherText.left(5);
    QByteArray empty;
    QByteArray rest = cipherText.mid(5);
    ASSERT_TRUE(decipher.decipher(first));
    ASSERT_TRUE(decipher.decipher(empty));
    ASSERT_TRUE(decipher.decipher(rest));
    EXPECT_EQ(first + rest, plainText);
}

TEST(RijndaelCfb8, RefusesKeysAndRegistersOfTheWrongSize)
{
    TRijndaelCfb8Decipher decipher;
    // A 20-byte key and an 8-byte register are both refused.
    EXPECT_FALSE(decipher.start(key192.left(20), register192));
    EXPECT_FALSE(decipher.start(key192, register192.left(8)));
    QByteArray bytes = cipherText;
    // With no successful start, deciphering fails.
    EXPECT_FALSE(decipher.decipher(bytes));
    // encipherBlock reports a bad key by returning an empty result.
    EXPECT_TRUE(TRijndaelCfb8Decipher::encipherBlock(key192.left(20), QByteArray(16, '\0')).isEmpty());
}

// ECB-AES128.Encrypt, first block.
TEST(RijndaelCfb8, EnciphersABlock)
{
    // A single AES-128 block with its published key shows that encipherBlock is plain block
    // encryption.
    EXPECT_EQ(TRijndaelCfb8Decipher::encipherBlock(QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c"),
                                                   QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a")),
              QByteArray::fromHex("3ad77bb40d7a3660a89ecaf32466ef97"));
}

} // namespace
