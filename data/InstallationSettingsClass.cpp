/*
 * Reads the installation's key=value file into settings. load resets every value, reads the file
 * as UTF-8 and passes it to parse, then resets again on any failure so that no partly filled value
 * remains. parse collects the pairs first, then checks the form of each value before it stores the
 * constants and turns the pass phrase into Windows-1252 bytes.
 */
#include "data/InstallationSettingsClass.h"

#include "platform/Windows1252.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace {

// True only for exactly `length` characters, each 0-9 or a-f; upper-case hex fails, so "AB" is
// refused for a length of 2.
bool isLowerHex(const QString& value, qsizetype length)
{
    return value.size() == length && std::all_of(value.begin(), value.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

bool isSingleByteText(const QString& value)
{
    // An empty value fails here, so a missing key, which pairs.value() returns as empty, counts as
    // a value of the wrong form.
    return !value.isEmpty() && isWindows1252Representable(value);
}

// Comment lines start with '#'; a value runs from the first '=' to the end of its line, so
// that a password may hold '=', '#' and blanks.
bool readPairs(const QString& text, QHash<QString, QString>& pairs)
{
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const qsizetype separator = line.indexOf(u'=');
        // A line that is not a comment and has no '=' rejects the whole file.
        if (separator < 0)
            return false;
        // A later line with the same key replaces the earlier one. The key is trimmed but the
        // value keeps its blanks, so "Pass = a b " stores " a b ".
        pairs.insert(line.left(separator).trimmed(), line.mid(separator + 1));
    }
    return true;
}

} // namespace

QString TInstallationSettings::fileName(const TProgramFolder& folder)
{
    return folder.installationDataDirectory() + QStringLiteral("Quorlane.install");
}

bool TInstallationSettings::load(const QString& fileName)
{
    *this = TInstallationSettings();
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly) && parse(QString::fromUtf8(file.readAll())))
        return true;
    *this = TInstallationSettings();
    return false;
}

bool TInstallationSettings::parse(const QString& text)
{
    QHash<QString, QString> pairs;
    if (!readPairs(text, pairs))
        return false;
    const QString fingerprintText = pairs.value(QStringLiteral("FingerprintConstant"));
    const QString signingText = pairs.value(QStringLiteral("SigningConstant"));
    const QString passPhraseText = pairs.value(QStringLiteral("RunFilePassPhrase"));
    administratorPassword = pairs.value(QStringLiteral("InitialAdministratorPassword"));
    userPassword = pairs.value(QStringLiteral("InitialUserPassword"));
    // The pass phrase and passwords are hashed as single-byte characters, so every character
    // must have one.
    if (!isLowerHex(fingerprintText, 40) || !isLowerHex(signingText, 24) ||
        !isSingleByteText(passPhraseText) || !isSingleByteText(administratorPassword) ||
        !isSingleByteText(userPassword))
        return false;
    // Both values passed the lower-hex check above, so toLatin1 keeps each character as one byte.
    fingerprint = fingerprintText.toLatin1();
    signing = signingText.toLatin1();
    passPhrase = toWindows1252(passPhraseText);
    return true;
}
