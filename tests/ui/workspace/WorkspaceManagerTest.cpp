/*
 * Tests TWorkspaceManager on its own: the path check that keeps a workspace out of the local data
 * folder, the check that a workspace copy still matches the local data, and the moving of a
 * workspace's files into backup folders named from the clock's date.
 */
#include "tests/ui/workspace/WorkspaceFixture.h"

// Matching ignores letter case; the parent of the local folder and an unrelated path are not
// inside.
TEST(WorkspaceManager, InsideMeansTheLocalPathOccursInTheChosenOneInAnyCase)
{
    const QString local = QStringLiteral("/home/lab/.local/share/Quorlane Plus/");
    EXPECT_TRUE(TWorkspaceManager::isInsideLocalData(local, local));
    EXPECT_TRUE(TWorkspaceManager::isInsideLocalData(
        local, QStringLiteral("/home/lab/.local/share/QUORLANE PLUS/RunData/")));
    EXPECT_FALSE(TWorkspaceManager::isInsideLocalData(local, QStringLiteral("/home/lab/.local/share/")));
    EXPECT_FALSE(TWorkspaceManager::isInsideLocalData(local, QStringLiteral("/mnt/netz/")));
}

class WorkspaceManagerTest : public TWorkspaceFixture
{
protected:
    // A fresh manager on each call, over the program's configuration and database handlers and the
    // fixture's clock.
    TWorkspaceManager manager() const
    {
        return TWorkspaceManager(*ConfigurationHandler, *DatabaseHandler, clock);
    }
};

TEST_F(WorkspaceManagerTest, ALocalCopyWithOtherRowCountsIsNoCopy)
{
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
    // A fresh export matches the local data.
    EXPECT_TRUE(manager().verifyLocalCopy(workspace()));
    // An access row logged after the export makes the row counts differ.
    ASSERT_TRUE(AccessHistoryManager->logAccessEvent(100, 0, 1));
    EXPECT_FALSE(manager().verifyLocalCopy(workspace()));
    // A folder that does not exist is no copy either.
    EXPECT_FALSE(manager().verifyLocalCopy(dir.filePath(QStringLiteral("nirgends"))));
}

TEST_F(WorkspaceManagerTest, ASecondBackupOnTheSameDayGetsAFolderOfItsOwn)
{
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
    QString first;
    // The backup sits beside the workspace, named from the clock's date.
    ASSERT_TRUE(manager().moveToBackup(workspace(), first));
    EXPECT_EQ(first, dir.filePath(QStringLiteral("netz/arbeitsbereich_Sicherung_20240305")));
    QString none;
    // With nothing left to move the call still succeeds but names no folder.
    ASSERT_TRUE(manager().moveToBackup(workspace(), none));
    EXPECT_TRUE(none.isEmpty());
    ASSERT_TRUE(ConfigurationHandler->exportDataToWorkspace(workspace()));
    QString second;
    ASSERT_TRUE(manager().moveToBackup(workspace(), second));
    // The second backup of the same day gets the suffix _2, and both keep their database.
    EXPECT_EQ(second, first + QStringLiteral("_2"));
    EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral("/Quorlane.data")));
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("/Quorlane.data")));
}
