#pragma once

#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QString>

// The keys and the initial secrets that the installation supplies instead of the code:
// "Quorlane.install" in the program's DefaultData folder, key=value lines written by the
// build.  Nothing here logs, shows or exports a value, and no failure names one.
class TInstallationSettings
{
public:
    static QString fileName(const TProgramFolder& folder);

    // False, with every value empty, when the file cannot be read, lacks a key or holds a
    // value of the wrong form.
    bool load(const QString& fileName);

    // 40 lower-case hex digits, mixed into every record fingerprint.
    const QByteArray& fingerprintConstant() const { return fingerprint; }
    // 24 lower-case hex digits, shared with the network centrifuges.
    const QByteArray& signingConstant() const { return signing; }
    // The Windows-1252 bytes of the pass phrase of encrypted run files.
    const QByteArray& runFilePassPhrase() const { return passPhrase; }
    // The password the first administrator of a new database starts with.
    const QString& initialAdministratorPassword() const { return administratorPassword; }
    // The password that the user window gives new and copied users and users without one.
    const QString& initialUserPassword() const { return userPassword; }

private:
    bool parse(const QString& text);

    QByteArray fingerprint;
    QByteArray signing;
    QByteArray passPhrase;
    QString administratorPassword;
    QString userPassword;
};
