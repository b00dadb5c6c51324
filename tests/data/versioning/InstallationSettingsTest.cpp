// The installation settings file that the build writes and the program reads.
#include "data/InstallationSettingsClass.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sample has CRLF line ends, a comment line and a blank line. The administrator password holds
// '=', '#', a space and a UTF-8 encoded letter, so a value must run to the end of its line.
const QByteArray goodFile = "# comment\r\n"
                            "FingerprintConstant=0123456789abcdef0123456789abcdef01234567\r\n"
                            "SigningConstant=0123456789abcdef01234567\r\n"
                            "\r\n"
                            "RunFilePassPhrase=Pass Phrase\r\n"
                            "InitialAdministratorPassword=Start=#1 \xC3\xA4\r\n"
                            "InitialUserPassword=Neu#Anwender 1\r\n";

// Replaces the first line that contains the key, up to its CRLF, with the replacement. An empty
// replacement leaves a blank line.
QByteArray replaced(const QByteArray& line, const QByteArray& replacement)
{
    QByteArray text = goodFile;
    const qsizetype start = text.indexOf(line);
    const qsizetype end = text.indexOf("\r\n", start);
    return text.replace(start, end - start, replacement);
}

class InstallationSettingsTest : public ::testing::Test
{
protected:
    // Truncate lets each case overwrite the previous file. The QFile is closed when it goes out of
    // scope at return, so the content is flushed before load reads it.
    QString write(const QByteArray& content)
    {
        const QString name = dir.filePath(QStringLiteral("Quorlane.install"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return name;
    }

    QTemporaryDir dir;
    TInstallationSettings settings;
};

TEST_F(InstallationSettingsTest, TheBuildWritesUsableSettingsIntoTheProgramFolder)
{
    // The build directory comes from the compile definition, so the check reads the file the build
    // installed.
    const QString name = TInstallationSettings::fileName(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)));
    EXPECT_EQ(name, QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.install"));
    ASSERT_TRUE(settings.load(name));
    // The constants must be exactly 40 and 24 lowercase hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$"))
                    .match(QString::fromLatin1(settings.fingerprintConstant()))
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$"))
                    .match(QString::fromLatin1(settings.signingConstant()))
                    .hasMatch());
    // Encrypted run files of existing installations must stay readable.
    EXPECT_EQ(settings.runFilePassPhrase(), QByteArray("7E29B0F4C5"));
    EXPECT_FALSE(settings.initialAdministratorPassword().isEmpty());
    EXPECT_FALSE(settings.initialUserPassword().isEmpty());
}

TEST_F(InstallationSettingsTest, ValuesRunToTheEndOfTheirLine)
{
    ASSERT_TRUE(settings.load(write(goodFile)));
    EXPECT_EQ(settings.fingerprintConstant(), QByteArray("0123456789abcdef0123456789abcdef01234567"));
    EXPECT_EQ(settings.signingConstant(), QByteArray("0123456789abcdef01234567"));
    EXPECT_EQ(settings.runFilePassPhrase(), QByteArray("Pass Phrase"));
    EXPECT_EQ(settings.initialAdministratorPassword(), QStringLiteral("Start=#1 \u00E4"));
    EXPECT_EQ(settings.initialUserPassword(), QStringLiteral("Neu#Anwender 1"));
}

// Each case first loads the good file so that every value is set; the broken load must then clear
// every value, not keep the earlier ones.
TEST_F(InstallationSettingsTest, ABrokenFileLeavesNoValueBehind)
{
    struct Case
    {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"fingerprint constant too short",
         replaced("FingerprintConstant", "FingerprintConstant=0123456789abcdef0123456789abcdef0123456")},
        {"fingerprint constant in upper case",
         replaced("FingerprintConstant", "FingerprintConstant=0123456789ABCDEF0123456789abcdef01234567")},
        {"fingerprint constant missing", replaced("FingerprintConstant", "")},
        {"signing constant too long",
         replaced("SigningConstant", "SigningConstant=0123456789abcdef012345678")},
        {"signing constant not hex", replaced("SigningConstant", "SigningConstant=0123456789abcdef0123456g")},
        {"empty pass phrase", replaced("RunFilePassPhrase", "RunFilePassPhrase=")},
        {"pass phrase beyond single bytes",
         replaced("RunFilePassPhrase", "RunFilePassPhrase=\xE2\x82\xAC\xE4\xB8\xAD")},
        {"empty password", replaced("InitialAdministratorPassword", "InitialAdministratorPassword=")},
        {"user password missing", replaced("InitialUserPassword", "")},
        {"a line without a value", goodFile + "Garbage\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settings.load(write(goodFile)));
        EXPECT_FALSE(settings.load(write(c.content)));
        EXPECT_TRUE(settings.fingerprintConstant().isEmpty());
        EXPECT_TRUE(settings.signingConstant().isEmpty());
        EXPECT_TRUE(settings.runFilePassPhrase().isEmpty());
        EXPECT_TRUE(settings.initialAdministratorPassword().isEmpty());
        EXPECT_TRUE(settings.initialUserPassword().isEmpty());
    }
    // A missing file also fails the load.
    EXPECT_FALSE(settings.load(dir.filePath(QStringLiteral("missing.install"))));
}

} // namespace
