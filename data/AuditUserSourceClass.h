#pragma once

#include <QtGlobal>

// Who the database handler records its writes under.  The user manager answers; until one
// is set (the template generator, the boot before the users are loaded) nobody is logged on.
class TAuditUserSource
{
public:
    virtual ~TAuditUserSource() = default;

    // The logged-on user, 0 for nobody: the writer of instruments, products, result codes
    // and findings.
    virtual qint64 getCurrentUserId() const = 0;
    // The writer of users' own rows: 0 while the automatic user import runs.
    virtual qint64 getAuditUserId() const = 0;
};
