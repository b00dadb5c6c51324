#include "data/BagScheduleManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/management/ManagerErrorTextsClass.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// A message's lines are joined by CR LF alone, as the message boxes expect.
bool linesEndInCrLf(const QString& text)
{
    return text.count(u'\n') == text.count(QStringLiteral("\r\n"));
}

} // namespace

// The detail of a code decides what the message says: the file and where in it, or only
// that something failed.  The wording itself is the program's and not restated here.
TEST(ManagerErrorTexts, TheDetailDecidesWhetherTheFileAndItsLineOrRecordAreNamed)
{
    const QString file = QStringLiteral("/daten/import/UserImport.csv");
    struct Case
    {
        int code;
        const char* detail;
        std::vector<QString> named;
        bool namesTheFile;
    };
    const Case cases[] = {
        {umeColumnMissing, "Barcode", {"Datenspalten"}, false},
        {umeColumnMissing, "7", {"Zeile 7"}, true},
        {umeBarcodeUsed, "4", {"Zeile 4"}, true},
        {umeBarcodeUsed, "", {"Barcode"}, false},
        {umeFileUnreadable, "", {}, true},
        {umeFileUnreadable, "3", {"Datensatz 3"}, true},
        {umeFileUnreadable, "../UserImport.csv", {"\"../UserImport.csv\""}, false},
        {umeNoSuchBarcode, "", {"40203"}, false},
    };
    std::set<QString> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.detail);
        const QString text =
            userManagerErrorText(TProgramErrorObject({}, QString::fromUtf8(c.detail), c.code), file);
        for (const QString& part : c.named)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_EQ(text.contains("\r\n" + file + "\r\n"), c.namesTheFile) << text.toStdString();
        EXPECT_TRUE(linesEndInCrLf(text));
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(cases)) << "two details gave the same message";
    EXPECT_TRUE(userManagerErrorText(TProgramErrorObject({}, {}, umePasswordTooShort), {}, 10)
                    .contains(QStringLiteral("mindestens aus 10 Zeichen")));
}

// The bag schedule's detail carries the file, and after it the database's code.
TEST(ManagerErrorTexts, BagScheduleFileCodesNameTheFileApartFromTheDatabaseCode)
{
    const QString unreadable = bagScheduleErrorText(
        TProgramErrorObject({}, QStringLiteral("/in/Beutel liste.txt"), bsmFileUnreadable));
    EXPECT_TRUE(unreadable.contains(QStringLiteral("\r\n/in/Beutel liste.txt\r\n")))
        << unreadable.toStdString();

    const QString notStored = bagScheduleErrorText(
        TProgramErrorObject({}, QStringLiteral("/in/Beutel liste.txt 12302"), bsmFileRowNotStored));
    for (const QString& part :
         {QStringLiteral("\r\n/in/Beutel liste.txt\r\n"), QStringLiteral("(Fehlercode 12302)"),
          QStringLiteral("Die Beutelfreigaben wurden nicht geändert."),
          QStringLiteral("\"Beutel liste.txt.fehler\"")})
        EXPECT_TRUE(notStored.contains(part)) << part.toStdString() << " in " << notStored.toStdString();
    EXPECT_TRUE(linesEndInCrLf(unreadable) && linesEndInCrLf(notStored));
}
