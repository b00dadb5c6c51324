/*
 * Tests a file-backed registry store. Each case builds a TRegistryStore on a .reg file inside a
 * fresh temporary folder and changes it through write and deleteKey. It then checks the exact file
 * bytes, a reloaded store, or both. The fixture helpers give the file's path, its raw contents
 * (empty when it cannot be opened) and a way to make the parent folder unwritable after loading.
 * Together the cases fix the text format, letter-case-blind keys with implied parents,
 * all-or-nothing batches, owner-only file modes, and the refusal to touch a file that exists but
 * cannot be read.
 */
#include "platform/RegistryStore.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString productPath = QStringLiteral("Software\\Kestrova\\Quorlane Plus");

class RegistryStoreTest : public ::testing::Test
{
protected:
    // The file sits one folder below the temporary folder, so the first save must also create the
    // Kestrova folder, which makeFolderUnwritable later replaces.
    QString storeFile() const { return dir.filePath("Kestrova/Quorlane Plus.reg"); }

    QByteArray fileBytes() const
    {
        QFile file(storeFile());
        // A file that does not open reads as an empty array, so comparisons with expected bytes
        // fail plainly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Leaves the loaded store in memory but lets no save succeed.
    void makeFolderUnwritable()
    {
        // Swapping the folder for a plain file of the same name makes every later attempt to
        // create or replace the store file beneath it fail, while the already loaded contents stay
        // in memory.
        QDir(dir.filePath("Kestrova")).removeRecursively();
        QFile blocker(dir.filePath("Kestrova"));
        // ASSERT_TRUE in a void helper only leaves the helper; the calling test records the
        // failure but keeps running.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(RegistryStoreTest, ChangesAreSavedAndReadBackAsTheyWereWritten)
{
    {
        // The inner block ends this store before the file is read, so the byte check and the
        // reload see only what reached the disk.
        TRegistryStore store(storeFile());
        EXPECT_FALSE(store.keyExists(productPath));
        // One batch of three changes: a null value with an empty name creates the Report key with
        // no value, which shows up as a bare section header.
        ASSERT_TRUE(store.write({{productPath, "LastUser", TRegistryValue::ofString("anna")},
                                 {productPath, "WndTop", TRegistryValue::ofInteger(-8)},
                                 {productPath + "\\Report", QString(), std::nullopt}}));
    }
    // Each key's values follow its section header, a blank line separates sections, and -8 is
    // stored as the 32-bit two's complement fffffff8.
    EXPECT_EQ(fileBytes(), "[Software\\Kestrova\\Quorlane Plus]\n"
                           "\"LastUser\"=\"anna\"\n"
                           "\"WndTop\"=dword:fffffff8\n"
                           "\n"
                           "[Software\\Kestrova\\Quorlane Plus\\Report]\n");

    TRegistryStore store(storeFile());
    EXPECT_TRUE(store.isReadable());
    EXPECT_EQ(store.value(productPath, "LastUser"), TRegistryValue::ofString("anna"));
    EXPECT_EQ(store.value(productPath, "WndTop"), TRegistryValue::ofInteger(-8));
    // A name never written yields a result that tests false.
    EXPECT_FALSE(store.value(productPath, "WndLeft"));
    EXPECT_TRUE(store.keyExists(productPath + "\\Report"));
    EXPECT_FALSE(store.keyExists(productPath + "\\Workspace"));
}

// The store holds the last log-on name and the workspace path.
TEST_F(RegistryStoreTest, TheFolderAndTheFileAreTheUsersAloneWhateverTheUmask)
{
    // Held for the whole test, so the 0700 and 0600 checks must hold whatever mask the process
    // would otherwise apply.
    const TOpenUmask openUmask;
    TRegistryStore store(storeFile());
    ASSERT_TRUE(store.write({{productPath, "LastUser", TRegistryValue::ofString("anna")}}));
    EXPECT_EQ(permissionBits(dir.filePath("Kestrova")), 0700);
    EXPECT_EQ(permissionBits(storeFile()), 0600);

    // A file an earlier program left readable to all becomes private at the next save.
    ASSERT_TRUE(QFile::setPermissions(storeFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                       QFile::ReadOther));
    // The second save must reset the mode of a file that already exists, not only set it on a file
    // it creates.
    ASSERT_TRUE(store.write({{productPath, "LastUser", TRegistryValue::ofString("bert")}}));
    EXPECT_EQ(permissionBits(storeFile()), 0600);
}

TEST_F(RegistryStoreTest, KeysAndNamesIgnoreLetterCaseAndParentsExist)
{
    TRegistryStore store(storeFile());
    ASSERT_TRUE(store.write({{productPath + "\\Workspace", "WorkspaceName", TRegistryValue::ofString("a")}}));
    // The same key and name in another letter case replace the earlier value instead of adding a
    // second entry.
    ASSERT_TRUE(store.write(
        {{"software\\KESTROVA\\quorlane plus\\workspace", "workspacename", TRegistryValue::ofString("b")}}));
    EXPECT_EQ(store.value(productPath + "\\Workspace", "WorkspaceName"), TRegistryValue::ofString("b"));
    EXPECT_TRUE(store.keyExists(productPath));
    EXPECT_TRUE(store.keyExists("Software\\Kestrova"));
    // Leading and trailing backslashes are ignored, but a partial segment such as Kestro does not
    // name a key.
    EXPECT_TRUE(store.keyExists("\\Software\\Kestrova\\"));
    EXPECT_FALSE(store.keyExists("Software\\Kestro"));
    // The first spelling of the key stays.
    EXPECT_TRUE(
        fileBytes().startsWith("[Software\\Kestrova\\Quorlane Plus\\Workspace]\n\"WorkspaceName\"=\"b\""));
}

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsSubkeysButNotItsNeighbours)
{
    TRegistryStore store(storeFile());
    // The " Neu" key shares productPath as a text prefix, so deletion must match whole key
    // segments to spare it.
    ASSERT_TRUE(store.write({{productPath, "LastUser", TRegistryValue::ofString("anna")},
                             {productPath + "\\Report", "LeftMargin", TRegistryValue::ofInteger(20)},
                             {productPath + " Neu", "LastUser", TRegistryValue::ofString("bert")},
                             {"Software\\Kestrova\\Locales", "x", TRegistryValue::ofString("DE")}}));
    ASSERT_TRUE(store.deleteKey(productPath));
    EXPECT_FALSE(store.keyExists(productPath));
    EXPECT_FALSE(store.keyExists(productPath + "\\Report"));
    EXPECT_TRUE(store.keyExists(productPath + " Neu"));
    EXPECT_TRUE(store.keyExists("Software\\Kestrova\\Locales"));

    // Reloading proves the deletion reached the file and not just memory.
    TRegistryStore reloaded(storeFile());
    EXPECT_FALSE(reloaded.keyExists(productPath));
    EXPECT_EQ(reloaded.value(productPath + " Neu", "LastUser"), TRegistryValue::ofString("bert"));
}

TEST_F(RegistryStoreTest, AFailedChangeLeavesStoreAndFileAsTheyWere)
{
    TRegistryStore store(storeFile());
    ASSERT_TRUE(store.write({{productPath, "LastUser", TRegistryValue::ofString("anna")}}));
    const QByteArray before = fileBytes();

    // A line break cannot be stored: nothing of the change is made.
    EXPECT_FALSE(store.write({{productPath, "LastUser", TRegistryValue::ofString("bert")},
                              {productPath, "FormatDate", TRegistryValue::ofString("dd\nmm")}}));
    // LastUser=bert was valid on its own, yet it is absent too: the whole batch is refused.
    EXPECT_EQ(store.value(productPath, "LastUser"), TRegistryValue::ofString("anna"));
    EXPECT_FALSE(store.value(productPath, "FormatDate"));
    EXPECT_EQ(fileBytes(), before);

    // From here every save fails; a refused write or delete must leave the in-memory value as it
    // was.
    makeFolderUnwritable();
    EXPECT_FALSE(store.write({{productPath, "LastUser", TRegistryValue::ofString("bert")}}));
    EXPECT_FALSE(store.deleteKey(productPath));
    EXPECT_EQ(store.value(productPath, "LastUser"), TRegistryValue::ofString("anna"));
}

TEST_F(RegistryStoreTest, LinesItCannotReadAreSkipped)
{
    QDir().mkpath(dir.filePath("Kestrova"));
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first value stands before any section and so belongs to no key; the garbage line and the
    // non-hex dword are dropped, while the next line still loads.
    file.write("\"Orphan\"=\"x\"\n"
               "[Software\\Kestrova\\Quorlane Plus]\n"
               "garbage\n"
               "\"WndTop\"=dword:zz\n"
               "\"WndLeft\"=dword:00000005\n");
    file.close();

    TRegistryStore store(storeFile());
    EXPECT_TRUE(store.isReadable());
    EXPECT_FALSE(store.value(productPath, "WndTop"));
    EXPECT_EQ(store.value(productPath, "WndLeft"), TRegistryValue::ofInteger(5));
}

TEST_F(RegistryStoreTest, AStoreFileThatCannotBeReadIsNeitherOpenedNorOverwritten)
{
    // A folder in the place of the file: it exists but does not read.
    ASSERT_TRUE(QDir().mkpath(storeFile()));
    TRegistryStore store(storeFile());
    EXPECT_FALSE(store.isReadable());
    // Although unreadable, the store still reports productPath as present; all changes are then
    // refused, so the folder is never replaced.
    EXPECT_TRUE(store.keyExists(productPath));
    EXPECT_FALSE(store.write({{productPath, "LastUser", TRegistryValue::ofString("anna")}}));
    EXPECT_FALSE(store.deleteKey(productPath));
    EXPECT_TRUE(QFileInfo(storeFile()).isDir());
}
