#pragma once

#include "data/ProgramConfigurationClass.h"
#include "data/UserInformationClass.h"
#include "platform/Clock.h"
#include "platform/RegExpr.h"
#include "ui/management/EditorEntries.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

class TUserManager;

// What the inputs of the user window's two tabs hold.
struct TUserInputs
{
    QString lastName;
    QString firstName;
    bool operatesCentrifuge = false;
    QString userName;
    QString pin;
    QString barcode;
    // -1: no level chosen.
    int levelIndex = -1;
    bool hasPcAccess = false;
    QString logOnName;
    QString password;
    QString repetition;
    bool newPswRequested = false;
    quint32 privileges = 0;
};

// A privilege as the rights list shows it.
struct TPrivilegeItem
{
    const char* text;
    quint32 bit;
};

inline constexpr std::array<TPrivilegeItem, 17> privilegeItems{{
    {"Kommunikation mit Zentrifugen starten", 0x1},
    {"Kommunikation mit Zentrifugen anhalten", 0x2},
    {"Ausführen der Verwaltung von Zentrifugendaten", 0x10},
    {"Ausführen der Verwaltung von Benutzerdaten", 0x20},
    {"Ausführen der Verwaltung von Produktionsvorschriften", 0x40},
    {"Ausführen der Verwaltung von Ergebniscodes", 0x80},
    {"Einrichten/Löschen eines Arbeitsbereichs", 0x1000},
    {"Bearbeitung der Konfiguration für Systemeinstellungen", 0x40000},
    {"Bearbeitung der Konfiguration für Anwenderanmeldung", 0x100000},
    {"Bearbeitung der Konfiguration für Ablaufsteuerung", 0x80000},
    {"Bearbeitung der Konfiguration für Zentrifugenzugang", 0x200000},
    {"Bearbeitung der Konfiguration für Barcodenutzung", 0x20000},
    {"Bearbeitung der Konfiguration für Fehlerbehandlung", 0x400000},
    {"Bearbeitung der Konfiguration für ASCII Export", 0x10000},
    {"Freigabe einer gesperrten Zentrifuge", 0x1000000},
    {"Auswertung gespeicherter Zentrifugationsläufe", 0x10000000},
    {"Erweiterung der Laufdaten um Befundinformationen", 0x20000000},
}};

// The input that a refusal concerns, so that the window can show it.
enum class TUserInput
{
    None,
    LastName,
    FirstName,
    UserName,
    Barcode,
    Pin,
    LogOnName,
    Password
};

// One line of the user manager's editor list.
struct TEditListLine
{
    QString lastName;
    QString firstName;
    QString barcode;
    QString logOnName;
    qint64 id = 0;
    bool pcAccess = false;
};

// The user window's side of editing one user: the stored copy (the user as the manager's
// working copy holds it), the edited copy with the texts that the PIN and password edits
// show for it, and the check of what was entered before it goes back to the manager.
//
// The edits never show a PIN or password: a PIN edit holding the PIN placeholder keeps the
// stored PIN, or, for a user without one, gives the configured default PIN, which is shown
// to nobody; password edits holding the password placeholder keep the stored password, or,
// for a user without one, give the installation's initial password.  A user without a
// stored password has to change the password given at the first log-on.
class TUserEditor
{
public:
    // The names that centrifuges take: the product window checks its screen names by the
    // same pattern.
    static const QString userNameExpression;
    static const QString pinPlaceholder;
    static const QString passwordPlaceholder;
    static const QStringList accessLevelItems;

    TUserEditor(TUserManager& users, const TClock& clock);

    // The settings in force while the window is shown.
    void setSettings(const TUserAccessConfig& access, const TDeviceAccessConfig& device,
                     const TUserImportConfig& import);
    const TUserAccessConfig& accessSettings() const { return access; }

    const TUserInformation& storedCopy() const { return stored; }
    TUserInformation& editedCopy() { return edited; }
    const TUserInformation& editedCopy() const { return edited; }
    // What the PIN and password edits show for the edited copy.
    QString pinText;
    QString passwordText;

    // Both copies empty.
    void clear();
    // The working copy's user with that id, as the window shows it.
    bool loadUser(qint64 id);
    void prepareNewUser();
    // The displayed user made a new one: its names, rights and centrifuge data stay; it has
    // no id, password, PIN or lock yet.
    void prepareCopiedUser();

    bool storedHasPin() const { return !stored.PIN_HASH.isEmpty(); }
    bool storedHasPassword() const { return !stored.PASSWORD_HASH.isEmpty(); }
    // The password placeholder stands for a password: the stored one or the initial one.
    bool hasPasswordBehindPlaceholder() const;
    bool isDeviceLocked() const;
    bool isPcLocked() const;
    // Unlock requested on the centrifuges (the commit sends the unlock list).
    void unlockDevice() { edited.DEVICE_ACCESS_STATE = 3; }
    void unlockPc() { edited.LOGON_ATTEMPTS = 0; }

    // Checks the inputs; a valid entry becomes the edited copy.  Invalid inputs show their
    // message and leave the edited copy as it was.
    TEnteredData processEnteredUserData(const TUserInputs& inputs);
    // After Invalid: the password was refused, so both edits show passwordText again.
    bool passwordRejected() const { return rejectedPassword; }
    // After Invalid: the input whose message was shown.
    TUserInput refusedInput() const { return refused; }
    // After Changed: what the administrator must tell a user to whom no password was typed
    // and who logs on with the installation's initial password; empty for any other entry.
    QString initialPasswordNotice() const;
    // The input that a code of the manager's uniqueness check concerns; None for others.
    static TUserInput inputOfCode(int code);

    // --- Lists and texts of the window ---
    static quint32 privilegeMask();
    static int levelIndexOf(qint32 accessLevel);
    static qint32 accessLevelOf(int levelIndex);
    // First name, a blank, last name; "<unbenannter Anwender>" when both are empty.
    static QString displayName(const QString& firstName, const QString& lastName);
    // Values are not escaped in the line: the id and the PC flag are read from its end.
    static TEditListLine parseEditListLine(const QString& line);
    // The row (0-based) of the added user: the last with its barcode (a centrifuge user),
    // else with its log-on name (a PC user), else with its names; 0 when none matches.
    static int rowOfAddedUser(const QStringList& lines, const TUserInformation& user);
    // The codes and labels of the users with a barcode.
    static void buildBarcodeLists(const QStringList& lines, QStringList& codes, QStringList& labels);

private:
    bool takeCentrifugeData(const TUserInputs& inputs, TUserInformation& candidate);
    bool takePin(const QString& pin, TUserInformation& candidate);
    bool takeComputerData(const TUserInputs& inputs, TUserInformation& candidate);
    bool takePassword(const TUserInputs& inputs, TUserInformation& candidate);
    // The placeholder when it stands for a password, else nothing.
    QString shownPassword() const;
    // The password the placeholder stands for, else the typed text.
    QString typedPassword(const QString& text) const;
    bool refuse(TUserInput input, const QStringList& message);
    TDateTime now() const;

    TUserManager& users;
    const TClock& clock;
    TUserAccessConfig access;
    TDeviceAccessConfig device;
    TUserImportConfig import;
    TUserInformation stored;
    TUserInformation edited;
    TRegExpr userNamePattern;
    TRegExpr barcodePattern;
    bool rejectedPassword = false;
    TUserInput refused = TUserInput::None;
    bool initialPasswordTaken = false;
};
