#include "platform/PrivateFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A folder that the file system cannot write through on its own (procfs answers EINVAL, as
// some network shares do) is as safe as it gets: that is no failed write, or no run whose
// files lie on such a share would ever be stored.
TEST(FolderSync, OnlyAFolderThatCannotBeOpenedFails)
{
    const QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const struct
    {
        const char* name;
        QString folder;
        bool synced;
    } cases[] = {
        {"a folder on the disk", disk.path(), true},
        {"a file system without folder sync", QStringLiteral("/proc"), true},
        {"a folder that is not there", disk.filePath(QStringLiteral("missing")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(syncFolder(c.folder), c.synced);
    }
}

} // namespace
