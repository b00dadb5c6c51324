#pragma once

#include "platform/ProgramFolder.h"
#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>

// A window's placement as the registry keeps it.
struct TWindowPlacement
{
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t state = 0;
};

// The per-user settings of the main program: language, last user, help file, date and
// time formats, window placements, report margins and the workspace.  They are read once
// at start-up into memory, where the other parts read them; each write operation writes
// its group back.  A missing product key is filled from the installation's
// default-registry file.  Failures are codes in the error collector (80000 range).
class TRegistryHandler
{
public:
    explicit TRegistryHandler(const TProgramFolder& programFolder,
                              const QString& storeFileName = TRegistryStore::userStoreFileName());

    static constexpr QStringView productKey{u"Software\\Kestrova\\Quorlane Plus"};
    // Where the run time looks for a program's language override at start.
    static constexpr QStringView localeOverrideKey{u"Software\\Kestrova\\Locales"};

    bool productKeyExists() const;
    [[nodiscard]] bool deleteProductKey();
    bool loadRegistrySettings();
    void importDefaultRegistry();

    QString getSelectedLanguageKey() const;
    [[nodiscard]] bool selectLanguage(int index);
    [[nodiscard]] bool saveLastUser(const QString& name);
    [[nodiscard]] bool saveMainWindowPlacement(const TWindowPlacement& placement);
    [[nodiscard]] bool enableWorkspace(const QString& name, const QString& path);
    [[nodiscard]] bool disableWorkspace();
    [[nodiscard]] bool saveWorkspaceWindowPlacement(const TWindowPlacement& placement);
    [[nodiscard]] bool saveConfigurationWindowPlacement(const TWindowPlacement& placement);

    const QStringList& getLanguageKeys() const { return languageKeys; }
    const QStringList& getLanguages() const { return languages; }
    int getSelectedLanguageIndex() const { return selectedLanguage; }
    const QString& getLastUser() const { return lastUser; }
    const QString& getHelpFile() const { return helpFile; }
    const QString& getFormatDate() const { return formatDate; }
    const QString& getFormatTime() const { return formatTime; }
    const TWindowPlacement& getMainWindowPlacement() const { return mainWindow; }
    bool getSpecialProfiles() const { return specialProfiles; }
    const TWindowPlacement& getConfigurationWindowPlacement() const { return configurationWindow; }
    std::int32_t getReportLeftMargin() const { return reportLeftMargin; }
    std::int32_t getReportTopMargin() const { return reportTopMargin; }
    bool isWorkspaceEnabled() const { return workspaceEnabled; }
    const QString& getWorkspaceName() const { return workspaceName; }
    const QString& getWorkspacePath() const { return workspacePath; }
    const TWindowPlacement& getWorkspaceWindowPlacement() const { return workspaceWindow; }

private:
    // The codes of one key: missing, not openable, exception while reading or writing.
    struct TKeyCodes
    {
        int missing;
        int notOpenable;
        int failed;
    };
    class TKeyReader;

    void readProductKey(const TKeyReader& reader);
    void readKey(const QString& path, const TKeyCodes& codes,
                 const std::function<void(const TKeyReader&)>& read);
    bool openKey(const QString& path, const TKeyCodes& codes) const;
    [[nodiscard]] bool writeKey(const QString& path, const TKeyCodes& codes,
                                const std::vector<TRegistryWrite>& writes);
    [[nodiscard]] bool writePlacement(const QString& path, const TKeyCodes& codes,
                                      const TWindowPlacement& placement);
    [[nodiscard]] bool writeWorkspace(bool enabled, const QString& name, const QString& path);

    TRegistryStore store;
    QString defaultRegistryFileName;
    QString programFileName;

    QStringList languageKeys;
    QStringList languages;
    int selectedLanguage = -1;
    QString lastUser;
    QString helpFile;
    QString formatDate;
    QString formatTime;
    TWindowPlacement mainWindow;
    bool specialProfiles = false;
    TWindowPlacement configurationWindow;
    std::int32_t reportLeftMargin = 0;
    std::int32_t reportTopMargin = 0;
    bool workspaceEnabled = false;
    QString workspaceName;
    QString workspacePath;
    TWindowPlacement workspaceWindow;
};

// Created and released by the program body.
extern TRegistryHandler* RegistryHandler;
