#pragma once

// The table operations on a database made from the template, with a user logged on.
#include "data/AuditUserSourceClass.h"
#include "tests/support/VersioningFixture.h"

// The current user and the audit user differ, so that a test sees which one a write took.
class TFixedAuditUsers : public TAuditUserSource
{
public:
    qint64 getCurrentUserId() const override { return currentUser; }
    qint64 getAuditUserId() const override { return auditUser; }

    qint64 currentUser = 5;
    qint64 auditUser = 9;
};

class TablesTest : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        handler.setAuditUserSource(&users);
    }

    // Codes the operations collect on a file that lacks the named tables.
    void openWithout(const QStringList& tables)
    {
        QStringList drops;
        for (const QString& table : tables)
            drops << QStringLiteral("DROP TABLE [%1]").arg(table);
        ASSERT_TRUE(handler.openDatabase(files.fromTemplate(drops, QStringLiteral("without.data"))));
    }

    TFixedAuditUsers users;
};

// The generated template as the build seeded it.
class SeededTemplateTest : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        ASSERT_TRUE(handler.openDatabase(files.copyOfTemplate(QStringLiteral("seeded.data"))));
    }
};
