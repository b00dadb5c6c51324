/*
 * Checks the program error list. succeeded holds only while the list is empty, and getFirstError
 * and getNextError walk its entries in the order they were added. Each addError overload fills
 * code, context and detail.
 */
#include "data/ProgramErrorHandlerClass.h"

#include <gtest/gtest.h>

TEST(ProgramErrorHandler, SucceededFollowsAddAndClear)
{
    TProgramErrorHandler errors;
    EXPECT_TRUE(errors.succeeded());
    errors.addError(10805);
    // The same code added twice makes two entries, not one.
    errors.addError(10805);
    EXPECT_FALSE(errors.succeeded());
    EXPECT_EQ(errors.getErrorCount(), 2);
    EXPECT_TRUE(errors.hasError(10805));
    EXPECT_FALSE(errors.hasError(10806));
    errors.clearErrors();
    EXPECT_TRUE(errors.succeeded());
}

TEST(ProgramErrorHandler, ReadOnEmptyLeavesCallersObject)
{
    TProgramErrorHandler errors;
    TProgramErrorObject e(QStringLiteral("ctx"), QStringLiteral("det"), 7);
    // With no entries, getFirstError returns false and leaves all three fields of the caller's
    // object as constructed.
    EXPECT_FALSE(errors.getFirstError(e));
    EXPECT_EQ(e.code, 7);
    EXPECT_EQ(e.context, QStringLiteral("ctx"));
    EXPECT_EQ(e.detail, QStringLiteral("det"));
}

TEST(ProgramErrorHandler, WalkInOrderOfAddition)
{
    TProgramErrorHandler errors;
    errors.addError(QStringLiteral("TUserManager"), 40202, QStringLiteral("saving failed"));
    // The context-and-code overload leaves detail empty; the code-and-detail overload below leaves
    // context empty.
    errors.addError(QStringLiteral("TProductManager"), 50001);
    errors.addError(10001, QStringLiteral("disk I/O error"));
    TProgramErrorObject e;
    ASSERT_TRUE(errors.getFirstError(e));
    EXPECT_EQ(e.code, 40202);
    EXPECT_EQ(e.context, QStringLiteral("TUserManager"));
    EXPECT_EQ(e.detail, QStringLiteral("saving failed"));
    ASSERT_TRUE(errors.getNextError(e));
    EXPECT_EQ(e.code, 50001);
    EXPECT_TRUE(e.detail.isEmpty());
    // An entry added during the walk is reached by it.
    errors.addError(90001);
    ASSERT_TRUE(errors.getNextError(e));
    EXPECT_EQ(e.code, 10001);
    EXPECT_TRUE(e.context.isEmpty());
    EXPECT_EQ(e.detail, QStringLiteral("disk I/O error"));
    ASSERT_TRUE(errors.getNextError(e));
    EXPECT_EQ(e.code, 90001);
    EXPECT_FALSE(errors.getNextError(e));
    // getFirstError starts the walk again from the first entry.
    ASSERT_TRUE(errors.getFirstError(e));
    EXPECT_EQ(e.code, 40202);
}
