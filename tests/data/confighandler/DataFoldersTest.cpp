/*
 * Tests how the configuration handler places its data folders, either in the local data folder or,
 * once the registry enables a workspace, in the workspace. It also covers how the handler builds
 * the help file name from the language key, and how it creates, repairs, exports, imports and
 * deletes data trees. Each failure is checked by the error codes the handler collects. Every test
 * runs on the ConfigHandlerTest fixture, whose handler, registry, temporary dir and helpers such
 * as localData(), programDir() and collectedErrorCodes() are used throughout. Two local helpers
 * look at folders without going through the handler: one lists every file of a tree, the other
 * checks that the data subfolders exist.
 */
#include "tests/data/confighandler/ConfigHandlerFixture.h"

#include "data/DatabaseHandlerClass.h"
#include "tests/support/FileModes.h"

#include <QDirIterator>

namespace {

// Lists every file under the folder, hidden ones included and subfolders searched, as paths
// relative to it; sorting lets two trees compare equal however the iterator orders them, e.g. both
// give "Queries/new.csv" before "RunData/2024-03/run.log".
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // QDir::Files leaves folders out, so an empty subfolder adds no entry, and QDir::Hidden is
    // needed for files such as ".hidden".
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The subfolders every data folder must hold, relative to it; the permission test walks the same
// list.
const QStringList subfolders = {
    "Logging", "Queries", "Reports/Export", "Reports/RunLogs", "Reports/RunLogs/Imports", "RunData"};

// True only when each listed subfolder exists as a directory; a file standing under that name
// counts as missing.
bool hasSubfolders(const QString& folder)
{
    for (const QString& sub : subfolders) {
        if (!QFileInfo(QDir(folder).filePath(sub)).isDir())
            return false;
    }
    return true;
}

} // namespace

TEST_F(ConfigHandlerTest, FoldersFollowTheLocalDataFolderOrTheWorkspace)
{
    // Without a workspace every folder lies in the local data folder, each path ending in a
    // separator.
    EXPECT_EQ(handler->getLocalDataDirectory(), localData());
    EXPECT_EQ(handler->getDataDirectory(), localData());
    EXPECT_EQ(handler->getRunDataDirectory(), localData() + "RunData/");
    EXPECT_EQ(handler->getRunLogDirectory(), localData() + "Reports/RunLogs/");
    EXPECT_EQ(handler->getRunLogImportDirectory(), localData() + "Reports/RunLogs/Imports/");
    EXPECT_EQ(handler->getExportDirectory(), localData() + "Reports/Export/");
    EXPECT_EQ(handler->getDatabaseFileName(), localData() + "Quorlane.data");

    // A workspace path without its trailing separator still names the folder.
    ASSERT_TRUE(registry->enableWorkspace("Quorlane Workspace", "/srv/labor"));
    // The data, run data and database paths now follow the workspace, with the missing separator
    // added.
    EXPECT_EQ(handler->getDataDirectory(), "/srv/labor/");
    EXPECT_EQ(handler->getRunDataDirectory(), "/srv/labor/RunData/");
    EXPECT_EQ(handler->getDatabaseFileName(), "/srv/labor/Quorlane.data");
}

TEST_F(ConfigHandlerTest, TheHelpFileCarriesTheLanguageKey)
{
    // With the fixture's settings the language key DE goes in front of the extension of
    // Quorlane.html.
    EXPECT_EQ(handler->getHelpFileName(), programDir() + "Help/Quorlane.DE.html");

    struct Case
    {
        const char* from;
        const char* to;
        QString expected;
    };
    // The key goes before the last extension only: manual gives manual.DE, a.b.html gives
    // a.b.DE.html; an empty help name, a name with a path, a key list with a path, and an empty
    // language or key list each yield an empty name.
    const Case cases[] = {
        {"\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=\"manual.chm\"", "Help/manual.DE.chm"},
        {"\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=\"manual\"", "Help/manual.DE"},
        {"\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=\"a.b.html\"", "Help/a.b.DE.html"},
        {"\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=\"\"", ""},
        // The names come from the user's settings: a path in either is refused.
        {"\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=\"../../outside/help.html\"", ""},
        {"\"HelpFile\"=\"Quorlane.html\"", "\"HelpFile\"=\"/etc/help.html\"", ""},
        {"\"LanguageKeys\"=\"DE,EN\"", "\"LanguageKeys\"=\"../DE,EN\"", ""},
        {"\"SelectedLanguage\"=\"Deutsch\"", "\"SelectedLanguage\"=\"\"", ""},
        {"\"LanguageKeys\"=\"DE,EN\"", "\"LanguageKeys\"=\"\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Each case hands one from/to text pair to startWithRegistry before the name is read
        // again.
        startWithRegistry(c.from, c.to);
        // An empty expectation stands for an empty QString, not for the bare program folder.
        EXPECT_EQ(handler->getHelpFileName(), c.expected.isEmpty() ? QString() : programDir() + c.expected);
    }
}

TEST_F(ConfigHandlerTest, TheLocalStartUpStageReportsWhatIsMissing)
{
    // With no local data folder the stage fails with 90001 alone and does not create the folder.
    EXPECT_FALSE(handler->initializeDataDirectories());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90001});
    EXPECT_FALSE(QFileInfo::exists(localData()));

    QDir().mkpath(localData());
    // An empty folder gives 90002 and 90003, in that order, yet the subfolders are created on the
    // way.
    EXPECT_FALSE(handler->initializeDataDirectories());
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{90002, 90003}));
    EXPECT_TRUE(hasSubfolders(localData()));

    TProgramConfiguration stored;
    stored.systemConfig.comAutostart = true;
    stored.saveToFile(localData() + "Quorlane.config");
    // Once the configuration file is there only 90003 is left, and the stored values are loaded
    // even though the stage fails.
    EXPECT_FALSE(handler->initializeDataDirectories());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90003});
    EXPECT_TRUE(handler->getConfiguration().systemConfig.comAutostart);

    writeFile(localData() + "Quorlane.data", "database");
    // A file holding plain text is enough here, so the stage looks for the database file and not
    // into it.
    EXPECT_TRUE(handler->initializeDataDirectories());
}

TEST_F(ConfigHandlerTest, AWorkspaceWithoutItsDatabaseStillLoadsItsConfiguration)
{
    const QString workspace = dir.filePath("workspace") + u'/';
    TProgramConfiguration stored;
    stored.systemConfig.displayStyle = 1;
    QDir().mkpath(workspace);
    stored.saveToFile(workspace + "Quorlane.config");
    // createLocalData makes the local folder complete, so only the workspace can cause the
    // failure.
    createLocalData();
    ASSERT_TRUE(registry->enableWorkspace("Quorlane Workspace", workspace));

    EXPECT_FALSE(handler->initializeDataDirectories());
    // The database missing from the workspace gives 90006, while the workspace configuration is
    // still read and its subfolders are made.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90006});
    EXPECT_EQ(handler->getConfiguration().systemConfig.displayStyle, 1);
    EXPECT_TRUE(hasSubfolders(workspace));
}

TEST_F(ConfigHandlerTest, AMissingWorkspaceIsFatalWhateverTheLocalFolderHolds)
{
    createLocalData();
    // A workspace path that does not exist and an empty one both give 90004 alone, although the
    // local folder is complete.
    for (const QString& workspace : {dir.filePath("gone/"), QString()}) {
        SCOPED_TRACE(workspace.toStdString());
        ASSERT_TRUE(registry->enableWorkspace("Quorlane Workspace", workspace));
        EXPECT_FALSE(handler->initializeDataDirectories());
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90004});
    }

    const QString empty = dir.filePath("empty/");
    QDir().mkpath(empty);
    ASSERT_TRUE(registry->enableWorkspace("Quorlane Workspace", empty));
    EXPECT_FALSE(handler->initializeDataDirectories());
    // An existing but empty workspace gets 90005 and 90006 instead; with its configuration
    // present, the previous test got 90006 alone.
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{90005, 90006}));
}

TEST_F(ConfigHandlerTest, CreatingTheLocalFolderRestoresBothInstallationFiles)
{
    writeFile(programDir() + "DefaultData/Quorlane.config", "{\r\n}\r\n");
    writeFile(programDir() + "DefaultData/Quorlane.data", "template database");

    // Creating the local folder makes the subfolders and copies both files from DefaultData in the
    // program folder byte for byte, CRLF line ends included.
    ASSERT_TRUE(handler->createLocalDataDirectory());
    EXPECT_TRUE(hasSubfolders(localData()));
    EXPECT_EQ(readFile(localData() + "Quorlane.config"), "{\r\n}\r\n");
    EXPECT_EQ(readFile(localData() + "Quorlane.data"), "template database");

    // A restore overwrites what is there.
    writeFile(localData() + "Quorlane.data", "damaged");
    ASSERT_TRUE(handler->restoreDefaultDatabase());
    EXPECT_EQ(readFile(localData() + "Quorlane.data"), "template database");
}

TEST_F(ConfigHandlerTest, RepairsReportMissingInstallationFiles)
{
    // The database restore is not tried after a failed configuration restore.
    EXPECT_FALSE(handler->createLocalDataDirectory());
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90201});
    EXPECT_FALSE(handler->restoreDefaultDatabase());
    // Asked directly, the database restore reports its own code 90203.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90203});

    writeFile(programDir() + "DefaultData/Quorlane.config", "{}");
    EXPECT_FALSE(handler->createLocalDataDirectory());
    // With only the configuration template present, the configuration is copied and the database
    // restore then fails with 90203.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90203});
    EXPECT_TRUE(QFileInfo::exists(localData() + "Quorlane.config"));

    // A local folder that cannot be created: a file stands in its place.
    QDir(localData()).removeRecursively();
    // The file carries the name of the local data folder inside commonData(), so the folder cannot
    // be made.
    writeFile(commonData() + "Quorlane Plus", "not a folder");
    EXPECT_FALSE(handler->createLocalDataDirectory());
    // The folder that cannot be made gives 90101 alone; no restore code follows it.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90101});
    EXPECT_FALSE(handler->restoreDefaultConfiguration());
    // The configuration restore on its own reports 90202 here, not the 90201 of a missing
    // template.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90202});
}

TEST_F(ConfigHandlerTest, TheBuildPutsAWorkingInstallationIntoTheProgramFolder)
{
    // Built on the build's binary folder, whose DefaultData holds the generated templates, instead
    // of the fixture's program folder.
    TConfigurationHandler installed(TProgramFolder(QUORLANE_BIN_DIR), *registry, commonData(), clock);
    // The first collected code is printed when the creation fails.
    ASSERT_TRUE(installed.createLocalDataDirectory()) << collectedErrorCodes().front();
    EXPECT_TRUE(installed.initializeDataDirectories());
    // The installed configuration holds the defaults.
    TProgramConfiguration defaults;
    // A default configuration saved by the same routine gives the text the installed file must
    // match.
    defaults.saveToFile(dir.filePath("defaults.config"));
    EXPECT_EQ(readFile(localData() + "Quorlane.config"), readFile(dir.filePath("defaults.config")));
}

// The database holds password and PIN hashes: the data folder and what the program creates
// in it are the user's alone, whatever the umask would let others have.
TEST_F(ConfigHandlerTest, TheDataFolderAndWhatItHoldsAreTheUsersAlone)
{
    // Held for the whole test, so every folder and file below is made while it is in effect.
    const TOpenUmask openUmask;
    TConfigurationHandler installed(TProgramFolder(QUORLANE_BIN_DIR), *registry, commonData(), clock);
    ASSERT_TRUE(installed.createLocalDataDirectory()) << collectedErrorCodes().front();
    ASSERT_TRUE(installed.initializeDataDirectories());
    installed.setDisplayStyle(1);
    TDatabaseHandler database(clock);
    // The backup is written next to the database and must be the only *.BAK file there, readable
    // and writable by its owner alone.
    ASSERT_TRUE(database.backupDatabase(localData() + "Quorlane.data"));
    const QStringList backups = QDir(localData()).entryList({QStringLiteral("*.BAK")});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(permissionBits(localData() + backups.front()), 0600);
    const QString workspace = dir.filePath("workspace") + u'/';
    // Exporting copies the tree into a new workspace, whose modes are checked below just like
    // those of the local folder.
    ASSERT_TRUE(installed.exportDataToWorkspace(workspace));

    for (const QString& root : {localData(), workspace}) {
        SCOPED_TRACE(root.toStdString());
        // Every folder must be 0700 and each of the two system files 0600, in both trees.
        EXPECT_EQ(permissionBits(root), 0700);
        for (const QString& sub : subfolders)
            EXPECT_EQ(permissionBits(root + sub), 0700) << sub.toStdString();
        for (const char* file : {"Quorlane.config", "Quorlane.data"})
            EXPECT_EQ(permissionBits(root + file), 0600) << file;
    }
}

TEST_F(ConfigHandlerTest, ExportAndImportCopyTheWholeDataTree)
{
    createLocalData();
    // The nested run folder and the hidden file written below check that the copy goes deeper than
    // the listed subfolders and does not skip dot files.
    ASSERT_TRUE(handler->createDataSubdirectories(localData()));
    writeFile(localData() + "RunData/2024-03/run.log", "samples");
    writeFile(localData() + "Reports/Export/.hidden", "hidden");
    const QString workspace = dir.filePath("workspace") + u'/';

    ASSERT_TRUE(handler->exportDataToWorkspace(workspace));
    // The two sorted lists of relative paths match, so no file was left out or added.
    EXPECT_EQ(filesBelow(workspace), filesBelow(localData()));
    EXPECT_EQ(readFile(workspace + "RunData/2024-03/run.log"), "samples");
    // The copied workspace passes as a valid data folder.
    EXPECT_TRUE(handler->isValidDataDirectory(workspace));

    writeFile(workspace + "RunData/2024-03/run.log", "changed in the workspace");
    writeFile(workspace + "Queries/new.csv", "new");
    // Import overwrites the local file with the workspace version and adds the file only the
    // workspace has.
    ASSERT_TRUE(handler->importWorkspaceToLocalData(workspace));
    EXPECT_EQ(readFile(localData() + "RunData/2024-03/run.log"), "changed in the workspace");
    EXPECT_EQ(readFile(localData() + "Queries/new.csv"), "new");
}

TEST_F(ConfigHandlerTest, CopiesReportMissingSystemFilesAndFailedFiles)
{
    QDir().mkpath(localData());
    writeFile(localData() + "Quorlane.data", "database");
    const QString workspace = dir.filePath("workspace") + u'/';
    // The local folder lacks its configuration, so export fails with 90005.
    EXPECT_FALSE(handler->exportDataToWorkspace(workspace));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90005});

    writeFile(dir.filePath("blocked"), "a file where the folder should go");
    // A workspace whose path is taken by a file cannot be made and gives 90102.
    EXPECT_FALSE(handler->exportDataToWorkspace(dir.filePath("blocked/")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90102});

    const QString source = dir.filePath("source") + u'/';
    writeFile(source + "Quorlane.data", "database");
    // A source without its configuration is refused with 90002.
    EXPECT_FALSE(handler->importWorkspaceToLocalData(source));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90002});

    // A file of the source that cannot be written locally: a folder stands in its place.
    writeFile(source + "Quorlane.config", "{}");
    QFile::remove(localData() + "Quorlane.data");
    QDir().mkpath(localData() + "Quorlane.data");
    // The source database cannot replace a folder and gives 90101, but copying goes on for the
    // other files.
    EXPECT_FALSE(handler->importWorkspaceToLocalData(source));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90101});
    // The other files were still copied.
    EXPECT_EQ(readFile(localData() + "Quorlane.config"), "{}");
}

TEST_F(ConfigHandlerTest, SubfoldersAreCollectedDepthFirstWithoutFollowingLinks)
{
    const QString root = dir.filePath("tree") + u'/';
    QDir().mkpath(root + "b/x");
    QDir().mkpath(root + "a");
    // A link from c back to root would make the walk loop if it were followed.
    QFile::link(root, root + "c");
    QStringList list{"first"};
    // Entries are appended to the given list, so "first" stays at the front; each entry ends in a
    // separator, a folder's children follow it and names go in order (a, b, b/x), while the link c
    // is not listed.
    handler->collectSubdirectories(root, list);
    EXPECT_EQ(list, QStringList({"first", root + "a/", root + "b/", root + "b/x/"}));
}

TEST_F(ConfigHandlerTest, DeletingATreeNeverFollowsLinks)
{
    const QString outside = dir.filePath("outside") + u'/';
    writeFile(outside + "keep.txt", "keep");
    const QString tree = dir.filePath("workspace/RunData") + u'/';
    writeFile(tree + "2024-03/run.log", "samples");
    // The link inside the tree points to a folder outside it, which must survive the deletion.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), tree + "link"));

    // The tree goes, the link with it, but only the link itself is removed and not what it points
    // to.
    EXPECT_TRUE(handler->deleteDirectoryTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");

    // A link given as the folder is removed itself.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath("Logging")));
    // The trailing separator does not let the call pass through to the link's target.
    EXPECT_TRUE(handler->deleteDirectoryTree(dir.filePath("Logging") + u'/'));
    EXPECT_FALSE(QFileInfo(dir.filePath("Logging")).isSymLink());
    EXPECT_EQ(readFile(outside + "keep.txt"), "keep");
}

TEST_F(ConfigHandlerTest, DeletingRefusesTheFoldersThatMustStay)
{
    writeFile(programDir() + "quorlane-plus", "program");
    // Empty and blank paths, the root written two ways, the home folder with and without a
    // separator, the program folder, also reached through a .. step, and a folder that does not
    // exist.
    const QString refused[] = {QString(),
                               "  ",
                               "/",
                               "//",
                               QDir::homePath(),
                               QDir::homePath() + "/",
                               programDir(),
                               programDir() + "DefaultData/..",
                               dir.filePath("missing")};
    for (const QString& folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(handler->deleteDirectoryTree(folder));
        // Each refusal reports 90301 alone.
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{90301});
    }
    // The program folder's content is untouched by all of these calls.
    EXPECT_TRUE(QFileInfo::exists(programDir() + "quorlane-plus"));
}
