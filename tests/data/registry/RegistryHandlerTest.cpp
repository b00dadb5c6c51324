/*
 * Tests TRegistryHandler, which on a first start imports DefaultRegistry.reg from the program
 * folder's DefaultData into a .reg store file. It then reads the product key and its
 * Configuration, Workspace and Report subkeys. The fixture works in a temporary folder holding bin
 * and config, installs the shipped template or a copy with one line changed, and builds handlers
 * on the same store path, so a later handler sees what an earlier one wrote. Faults are checked
 * through collectedErrorCodes. The loops expect each call to yield only the codes raised since the
 * one before.
 */
#include "data/RegistryHandlerClass.h"
#include "tests/support/CollectedErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The product key's path as a string, used to read stored values and to build subkey paths such as
// product + "\\Workspace".
const QString product = TRegistryHandler::productKey.toString();

class RegistryHandlerTest : public ::testing::Test
{
protected:
    QString programDir() const { return dir.filePath("bin"); }
    // makeStoreUnwritable blocks the parent folder of this path.
    QString storeFile() const { return dir.filePath("config/Kestrova/Quorlane Plus.reg"); }

    static QString templateText()
    {
        // The path is joined at compile time from the QUORLANE_SOURCE_DIR macro, so the tests read
        // the template from the source tree.
        QFile file(QStringLiteral(QUORLANE_SOURCE_DIR "/data/template/DefaultRegistry.reg"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // The installation's defaults with the first occurrence of a line replaced.
    static QString templateWith(const QString& line, const QString& replacement)
    {
        QString text = templateText();
        // Searching for the line with its '\n' means the match must end at a line end. An empty
        // replacement drops the whole line with its newline, as when
        // "\"WndHeight\"=dword:000002bc" is removed; any other replacement gets the newline back.
        const qsizetype at = text.indexOf(line + u'\n');
        EXPECT_GE(at, 0) << line.toStdString();
        return text.replace(at, line.size() + 1, replacement.isEmpty() ? QString() : replacement + u'\n');
    }

    void installDefaults(const QString& text)
    {
        // mkpath creates bin and DefaultData if needed, and opening for writing replaces an
        // earlier defaults file.
        QDir().mkpath(programDir() + "/DefaultData");
        QFile file(programDir() + "/DefaultData/DefaultRegistry.reg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    std::unique_ptr<TRegistryHandler> makeHandler() const
    {
        // Building a handler reads nothing; the settings come only from loadRegistrySettings.
        return std::make_unique<TRegistryHandler>(TProgramFolder(programDir()), storeFile());
    }

    // A handler that has read the installation's defaults.
    std::unique_ptr<TRegistryHandler> loadedHandler()
    {
        installDefaults(templateText());
        auto handler = makeHandler();
        EXPECT_TRUE(handler->loadRegistrySettings());
        return handler;
    }

    // A first start on these defaults, which is to fail with these codes.
    std::unique_ptr<TRegistryHandler> failedFirstStart(const QString& defaults, const std::vector<int>& codes)
    {
        // Without a store the handler finds no product key, so this load takes the import path.
        QFile::remove(storeFile());
        installDefaults(defaults);
        auto handler = makeHandler();
        EXPECT_FALSE(handler->loadRegistrySettings());
        EXPECT_EQ(collectedErrorCodes(), codes);
        return handler;
    }

    std::optional<TRegistryValue> storedValue(const QString& path, const QString& name) const
    {
        // Reads through a separate store on the same file, so it checks what reached the file and
        // not what the handler holds.
        return TRegistryStore(storeFile()).value(path, name);
    }

    // Leaves the handler's store loaded but lets no write succeed.
    void makeStoreUnwritable()
    {
        // Deletes the store's folder, store included, and puts a plain file of the same name
        // there, so no folder or store file can be created again.
        QDir().mkpath(dir.filePath("config"));
        QDir(dir.filePath("config/Kestrova")).removeRecursively();
        QFile blocker(dir.filePath("config/Kestrova"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // Each test gets a new, empty folder, which is removed with the fixture.
    QTemporaryDir dir;
};

// Compares all five fields; the tests use it through EXPECT_TRUE rather than EXPECT_EQ.
bool operator==(const TWindowPlacement& a, const TWindowPlacement& b)
{
    return a.top == b.top && a.left == b.left && a.width == b.width && a.height == b.height &&
           a.state == b.state;
}

} // namespace

TEST_F(RegistryHandlerTest, FirstStartImportsTheInstallationDefaultsAndReadsThem)
{
    installDefaults(templateText());
    auto handler = makeHandler();
    // No store exists yet, so there is no product key before the first load.
    EXPECT_FALSE(handler->productKeyExists());

    ASSERT_TRUE(handler->loadRegistrySettings());
    EXPECT_TRUE(handler->productKeyExists());
    EXPECT_EQ(handler->getLanguages(), QStringList({"Deutsch", "English"}));
    EXPECT_EQ(handler->getLanguageKeys(), QStringList({"DE", "EN"}));
    // The template selects "Deutsch", the first entry of the language list.
    EXPECT_EQ(handler->getSelectedLanguageIndex(), 0);
    EXPECT_EQ(handler->getSelectedLanguageKey(), "DE");
    EXPECT_EQ(handler->getHelpFile(), "Quorlane.html");
    EXPECT_EQ(handler->getFormatDate(), "dd.mm.yyyy");
    EXPECT_EQ(handler->getFormatTime(), "hh:nn:ss");
    EXPECT_TRUE(handler->getLastUser().isEmpty());
    // The fields are top, left, width, height and state, in that order.
    EXPECT_TRUE(handler->getMainWindowPlacement() == (TWindowPlacement{50, 50, 1000, 700, 0}));
    EXPECT_TRUE(handler->getConfigurationWindowPlacement() == (TWindowPlacement{100, 100, 640, 480, 0}));
    EXPECT_TRUE(handler->getWorkspaceWindowPlacement() == (TWindowPlacement{100, 100, 328, 353, 0}));
    EXPECT_EQ(handler->getReportLeftMargin(), 20);
    EXPECT_EQ(handler->getReportTopMargin(), 20);
    EXPECT_FALSE(handler->isWorkspaceEnabled());
    EXPECT_FALSE(handler->getSpecialProfiles());
    // The locale line stores the language override under the program's file name.
    EXPECT_EQ(storedValue(TRegistryHandler::localeOverrideKey.toString(), programDir() + "/quorlane-plus"),
              TRegistryValue::ofString("DE"));

    // The next start reads the stored settings without importing.
    QFile::remove(programDir() + "/DefaultData/DefaultRegistry.reg");
    EXPECT_TRUE(makeHandler()->loadRegistrySettings());
}

TEST_F(RegistryHandlerTest, TheSelectedLanguageIsLookedUpInTheListWithoutRegardToCase)
{
    struct Case
    {
        const char* selected;
        int index;
        const char* key;
    };
    // A name not in the list gives index -1 and an empty key, and the load still succeeds.
    const Case cases[] = {{"ENGLISH", 1, "EN"}, {"deutsch", 0, "DE"}, {"Klingonisch", -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        installDefaults(templateWith("\"SelectedLanguage\"=\"Deutsch\"",
                                     QStringLiteral("\"SelectedLanguage\"=\"%1\"").arg(c.selected)));
        // The store is removed each round so that every pass imports its own defaults.
        QFile::remove(storeFile());
        auto handler = makeHandler();
        ASSERT_TRUE(handler->loadRegistrySettings());
        EXPECT_EQ(handler->getSelectedLanguageIndex(), c.index);
        EXPECT_EQ(handler->getSelectedLanguageKey(), QString::fromLatin1(c.key));
    }
}

TEST_F(RegistryHandlerTest, FaultyDefaultLinesAreReportedAndTheRestIsImported)
{
    struct Case
    {
        const char* name;
        QString defaults;
        std::vector<int> codes;
    };
    // An unknown line, such as a header or a comment, is reported as 80002, and a bad value or a
    // value before any key as 80003. With both faults the codes follow the order of the lines.
    const Case cases[] = {
        {"header line", "Windows Registry Editor Version 5.00\n" + templateText(), {80002}},
        {"unquoted value", templateWith("\"LastUser\"=\"\"", "\"LastUser\"=anna"), {80003}},
        {"value before any key", "\"LastUser\"=\"anna\"\n" + templateText(), {80003}},
        {"dword not hexadecimal", templateWith("\"LastUser\"=\"\"", "\"Zoom\"=dword:1g"), {80003}},
        {"two faults", "; comment\n" + templateWith("\"LastUser\"=\"\"", "\"LastUser\"=1"), {80002, 80003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto handler = failedFirstStart(c.defaults, c.codes);
        // The values were not read on this pass, but the good lines were imported.
        EXPECT_TRUE(handler->getLanguages().isEmpty());
        EXPECT_TRUE(handler->productKeyExists());
        EXPECT_EQ(storedValue(product, "HelpFile"), TRegistryValue::ofString("Quorlane.html"));
        // The import still wrote the product key and the good lines, so a second handler loads
        // without a fault.
        EXPECT_TRUE(makeHandler()->loadRegistrySettings());
    }
}

TEST_F(RegistryHandlerTest, ADwordValueIsHexadecimal)
{
    installDefaults(templateWith("\"LeftMargin\"=dword:00000014", "\"LeftMargin\"=dword:0000001e"));
    auto handler = makeHandler();
    ASSERT_TRUE(handler->loadRegistrySettings());
    EXPECT_EQ(handler->getReportLeftMargin(), 30);
}

// An import that fails, for want of the installation's defaults or of a store to save them
// in, leaves nothing read.
TEST_F(RegistryHandlerTest, AFailedImportReadsNothing)
{
    // Each case starts from empty folders, since the program and config folders are removed at the
    // top of the loop.
    const struct
    {
        const char* name;
        bool defaultsInstalled;
        bool storeWritable;
        int code;
    } cases[] = {
        {"no default file", false, true, 80001},
        {"a store that cannot be saved", true, false, 80304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(programDir()).removeRecursively();
        QDir(dir.filePath("config")).removeRecursively();
        if (c.defaultsInstalled)
            installDefaults(templateText());
        if (!c.storeWritable)
            makeStoreUnwritable();
        auto handler = makeHandler();
        EXPECT_FALSE(handler->loadRegistrySettings());
        // A store that cannot be saved reports 80304, the code of a failed product key write.
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
        EXPECT_FALSE(handler->productKeyExists());
    }
}

TEST_F(RegistryHandlerTest, AMissingIntegerEndsTheReadingOfTheProductKey)
{
    // Removing WndHeight leaves a gap in the main window values. WndState and SpecialProfiles,
    // which come after it, are set to values that differ from what an unread field holds, so the
    // test can show they were never read.
    QString defaults = templateWith("\"WndHeight\"=dword:000002bc", QString());
    defaults.replace("\"WndState\"=dword:00000000\n\"SpecialProfiles\"=dword:00000000",
                     "\"WndState\"=dword:00000002\n\"SpecialProfiles\"=dword:00000001");
    auto handler = failedFirstStart(defaults, {80203});
    // Read up to the gap, nothing after it, subkeys included.
    EXPECT_EQ(handler->getFormatTime(), "hh:nn:ss");
    EXPECT_EQ(handler->getMainWindowPlacement().left, 50);
    EXPECT_EQ(handler->getMainWindowPlacement().state, 0);
    EXPECT_FALSE(handler->getSpecialProfiles());
    // The Report and Configuration subkeys are not read either, so their values stay at zero.
    EXPECT_EQ(handler->getReportLeftMargin(), 0);
    EXPECT_EQ(handler->getConfigurationWindowPlacement().top, 0);
}

TEST_F(RegistryHandlerTest, EachSubkeyFailsOnItsOwn)
{
    struct Case
    {
        const char* name;
        QString defaults;
        std::vector<int> codes;
    };
    const QString text = templateText();
    QString noReport = text;
    // The whole Report block goes, header line included.
    noReport.remove("[\\Report]\n\"LeftMargin\"=dword:00000014\n\"TopMargin\"=dword:00000014\n");
    QString stringMargin = text;
    stringMargin.replace("\"TopMargin\"=dword:00000014", "\"TopMargin\"=\"20\"");
    QString noSubkeys = noReport;
    // Renamed headers are imported under other names, so all three expected subkeys are missing.
    // The codes come in the order Configuration, Report, Workspace.
    noSubkeys.replace("[\\Configuration]", "[\\Konfiguration]")
        .replace("[\\Workspace]", "[\\Arbeitsbereich]");
    const Case cases[] = {
        {"Report missing", noReport, {80601}},
        {"Report value of another type", stringMargin, {80603}},
        {"all three missing", noSubkeys, {80501, 80601, 80401}},
        {"workspace flag missing", templateWith("\"WorkspaceEnabled\"=dword:00000000", QString()), {80403}},
        {"product integer is a string",
         templateWith("\"SpecialProfiles\"=dword:00000000", "\"SpecialProfiles\"=\"0\""),
         {80203}},
        {"product string is an integer",
         templateWith("\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=dword:1"),
         {80203}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failedFirstStart(c.defaults, c.codes);
    }
}

TEST_F(RegistryHandlerTest, OtherSubkeysAreReadWhenOneFails)
{
    QString defaults = templateText();
    // Only Report is missing. The width from Configuration and the changed WorkspaceName show that
    // the other subkeys are still read.
    defaults.remove("[\\Report]\n\"LeftMargin\"=dword:00000014\n\"TopMargin\"=dword:00000014\n");
    defaults.replace("\"WorkspaceName\"=\"\"", "\"WorkspaceName\"=\"Labor\"");
    auto handler = failedFirstStart(defaults, {80601});
    EXPECT_EQ(handler->getConfigurationWindowPlacement().width, 640);
    EXPECT_EQ(handler->getWorkspaceName(), "Labor");
}

TEST_F(RegistryHandlerTest, ReinitialisingImportsTheDefaultsAgain)
{
    // Deleting the product key and loading again imports the template anew, which resets the last
    // user to empty.
    auto handler = loadedHandler();
    ASSERT_TRUE(handler->saveLastUser("anna"));
    ASSERT_TRUE(handler->deleteProductKey());
    EXPECT_FALSE(handler->productKeyExists());

    ASSERT_TRUE(handler->loadRegistrySettings());
    EXPECT_TRUE(handler->getLastUser().isEmpty());
}

TEST_F(RegistryHandlerTest, SelectingALanguageStoresItAndTheOverride)
{
    auto handler = loadedHandler();
    // Index 1 stores the language name under SelectedLanguage and its key under the locale
    // override.
    ASSERT_TRUE(handler->selectLanguage(1));
    EXPECT_EQ(handler->getSelectedLanguageKey(), "EN");
    EXPECT_EQ(storedValue(product, "SelectedLanguage"), TRegistryValue::ofString("English"));
    EXPECT_EQ(storedValue(TRegistryHandler::localeOverrideKey.toString(), programDir() + "/quorlane-plus"),
              TRegistryValue::ofString("EN"));

    auto next = makeHandler();
    ASSERT_TRUE(next->loadRegistrySettings());
    EXPECT_EQ(next->getSelectedLanguageIndex(), 1);
}

TEST_F(RegistryHandlerTest, ALanguageIndexOutsideTheListChangesNothing)
{
    auto handler = loadedHandler();
    // The list has two entries, so 2 is one past its end and -1 is below its start; neither is
    // stored.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(handler->selectLanguage(index));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80701});
        EXPECT_EQ(handler->getSelectedLanguageIndex(), 0);
        EXPECT_EQ(storedValue(product, "SelectedLanguage"), TRegistryValue::ofString("Deutsch"));
    }
}

TEST_F(RegistryHandlerTest, WrittenSettingsAreReadAtTheNextStart)
{
    auto handler = loadedHandler();
    // Negative positions and a non-zero state are written as dwords and must read back unchanged.
    const TWindowPlacement main{-8, -8, 1920, 1080, 2};
    const TWindowPlacement configuration{10, 20, 600, 400, 0};
    const TWindowPlacement workspace{30, 40, 328, 353, 1};
    // Quotes and non-ASCII text in the user name must survive being written and read back.
    ASSERT_TRUE(handler->saveLastUser("Max \"Chef\" Müller"));
    ASSERT_TRUE(handler->saveMainWindowPlacement(main));
    ASSERT_TRUE(handler->saveConfigurationWindowPlacement(configuration));
    ASSERT_TRUE(handler->saveWorkspaceWindowPlacement(workspace));
    ASSERT_TRUE(handler->enableWorkspace("Quorlane Workspace", "/srv/labor/"));
    EXPECT_TRUE(handler->isWorkspaceEnabled());
    EXPECT_TRUE(handler->getMainWindowPlacement() == main);

    auto next = makeHandler();
    ASSERT_TRUE(next->loadRegistrySettings());
    EXPECT_EQ(next->getLastUser(), "Max \"Chef\" Müller");
    EXPECT_TRUE(next->getMainWindowPlacement() == main);
    EXPECT_TRUE(next->getConfigurationWindowPlacement() == configuration);
    EXPECT_TRUE(next->getWorkspaceWindowPlacement() == workspace);
    EXPECT_TRUE(next->isWorkspaceEnabled());
    EXPECT_EQ(next->getWorkspaceName(), "Quorlane Workspace");
    EXPECT_EQ(next->getWorkspacePath(), "/srv/labor/");

    // Disabling clears the path in memory and the stored name, so a third handler reads an empty
    // name.
    ASSERT_TRUE(next->disableWorkspace());
    EXPECT_FALSE(next->isWorkspaceEnabled());
    EXPECT_TRUE(next->getWorkspacePath().isEmpty());
    auto third = makeHandler();
    ASSERT_TRUE(third->loadRegistrySettings());
    EXPECT_FALSE(third->isWorkspaceEnabled());
    EXPECT_TRUE(third->getWorkspaceName().isEmpty());
}

TEST_F(RegistryHandlerTest, AFailedWorkspaceWriteLeavesTheWorkspaceDisabled)
{
    auto handler = loadedHandler();
    // When the write fails, neither the flag nor the path changes in memory.
    makeStoreUnwritable();
    EXPECT_FALSE(handler->enableWorkspace("Quorlane Workspace", "/srv/labor/"));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80404});
    EXPECT_FALSE(handler->isWorkspaceEnabled());
    EXPECT_TRUE(handler->getWorkspacePath().isEmpty());
}

TEST_F(RegistryHandlerTest, AWorkspacePathWithALineBreakIsRefusedAsAWhole)
{
    auto handler = loadedHandler();
    // The path cannot be stored because of its line break, and nothing is written, so the stored
    // flag stays 0.
    EXPECT_FALSE(handler->enableWorkspace("Quorlane Workspace", "/srv/a\nb/"));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80404});
    EXPECT_FALSE(handler->isWorkspaceEnabled());
    EXPECT_EQ(storedValue(product + "\\Workspace", "WorkspaceEnabled"), TRegistryValue::ofInteger(0));
}

TEST_F(RegistryHandlerTest, WritesReportTheCodesOfTheirKey)
{
    struct Case
    {
        const char* name;
        std::function<bool(TRegistryHandler&)> write;
        int missing;
        int failed;
    };
    const TWindowPlacement placement{1, 2, 3, 4, 0};
    // Each write is paired with the code it reports when its key is missing and the code it
    // reports when saving fails.
    const Case cases[] = {
        {"language", [](TRegistryHandler& h) { return h.selectLanguage(1); }, 80201, 80204},
        {"last user", [](TRegistryHandler& h) { return h.saveLastUser("anna"); }, 80301, 80304},
        {"main window", [&](TRegistryHandler& h) { return h.saveMainWindowPlacement(placement); }, 80301,
         80304},
        {"workspace", [](TRegistryHandler& h) { return h.enableWorkspace("W", "/w/"); }, 80401, 80404},
        {"workspace off", [](TRegistryHandler& h) { return h.disableWorkspace(); }, 80401, 80404},
        {"workspace window", [&](TRegistryHandler& h) { return h.saveWorkspaceWindowPlacement(placement); },
         80401, 80404},
        {"configuration window",
         [&](TRegistryHandler& h) { return h.saveConfigurationWindowPlacement(placement); }, 80501, 80504},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new store.
        QFile::remove(storeFile());
        QDir(dir.filePath("config")).removeRecursively();
        auto handler = loadedHandler();
        // With the product key deleted, every write finds its key missing and reports the first
        // code.
        ASSERT_TRUE(handler->deleteProductKey());
        EXPECT_FALSE(c.write(*handler));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.missing});
        // Writes never create their key.
        EXPECT_FALSE(handler->productKeyExists());

        // Loading again imports the defaults, so the key exists and only the save can fail.
        ASSERT_TRUE(handler->loadRegistrySettings());
        makeStoreUnwritable();
        EXPECT_FALSE(c.write(*handler));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.failed});
    }
}

TEST_F(RegistryHandlerTest, TheLastUserIsKeptInMemoryEvenWhenItsWriteFails)
{
    // saveLastUser keeps the new name in memory even though the write that follows fails.
    auto handler = loadedHandler();
    makeStoreUnwritable();
    EXPECT_FALSE(handler->saveLastUser("anna"));
    EXPECT_EQ(handler->getLastUser(), "anna");
}

TEST_F(RegistryHandlerTest, AStoreThatCannotBeReadIsReportedAsNotOpenable)
{
    installDefaults(templateText());
    // A folder at the store's path cannot be opened as the store file. Loading then reports 80202,
    // and later writes report the open failure with the code of their own key.
    ASSERT_TRUE(QDir().mkpath(storeFile()));
    auto handler = makeHandler();
    EXPECT_FALSE(handler->loadRegistrySettings());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80202});
    EXPECT_FALSE(handler->saveLastUser("anna"));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80302});
    EXPECT_FALSE(handler->enableWorkspace("W", "/w/"));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{80402});
}
