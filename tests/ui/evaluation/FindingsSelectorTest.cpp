// The findings selector: its catalogue and history, one finding for several runs or bags
// in one write, the release under the findings right, and where the findings show later.
#include "tests/ui/evaluation/RunReportFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"

#include "ui/evaluation/FindingsSelectorWindow.h"
#include "ui/evaluation/ReportPrinterHandlerClass.h"
#include "ui/evaluation/RunSearchManagerClass.h"
#include "ui/main/UserPasswordWindow.h"

#include <QTemporaryDir>
#include <optional>

namespace {

// Ends in two CRLFs. The history box is compared trimmed, and buildHistoryText exactly.
const QString noFindings = QStringLiteral("Es wurde noch keine Befundinformation zugewiesen.\r\n\r\n");

class FindingsSelector : public TRunReportFixture
{
protected:
    // Each test starts with one fieldbus run of three bags and two users, with the user lacking
    // the extra bit logged on.
    void SetUp() override
    {
        TRunReportFixture::SetUp();
        // Only the first bag gets a result code (BRC001); the other two have none, which the
        // history test relies on.
        run = storeFieldbusRun({.bags = {{QStringLiteral("BAG-0001"), QStringLiteral("BRC001")},
                                         {QStringLiteral("BAG-0002")},
                                         {QStringLiteral("BAG-0003")}}});
        // The ids are in the bags' storing order; the bag-findings test compares them with
        // findings ordered by BAG_ID.
        bags = {idOf("BAGS", "BARCODE", QStringLiteral("BAG-0001")), idOf("BAGS", "BARCODE", QStringLiteral("BAG-0002")),
                idOf("BAGS", "BARCODE", QStringLiteral("BAG-0003"))};
        storeLogOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1"), 0x20);
        // This user differs from the first only by bit 0x20000000. Only this user is accepted when
        // the release is asked for.
        storeLogOnUser(QStringLiteral("befunder"), QStringLiteral("Mit#Recht1"), 0x20 | 0x20000000);
        ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1")));
    }

    void requireRelease()
    {
        reconfigure([](TProgramConfiguration& configuration) {
            configuration.userAccessConfig.findigsPassword = true;
        });
        // Logged on again after reconfigure, so the user without the extra bit is the current one
        // when the selector applies.
        ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1")));
    }

    // The selector shown for the ids; the answer acts on it as a person would.
    int showSelector(qint32 kind, const TIdList& ids, const std::function<void(TWndFindingsSelector&)>& act)
    {
        // Preparing must return 0 first. The answer is queued before execute because execute
        // blocks until the dialog closes.
        EXPECT_EQ(selector.initializeFindingsSelector(kind, ids), 0);
        dialogs.answer([&](QDialog& shown) { act(static_cast<TWndFindingsSelector&>(shown)); });
        return selector.execute();
    }

    // The password dialog answered with these credentials.
    void release(const QString& name, const QString& secret)
    {
        // Name and password are captured by value because release returns long before the password
        // dialog opens and runs the answer.
        dialogs.answer([name, secret](QDialog& shown) {
            auto& dialog = static_cast<TWndPassword&>(shown);
            EXPECT_EQ(dialog.dialogMode(), PasswordDialogMode::findingsRelease);
            dialog.EdUserName->setText(name);
            dialog.EdPassword->setText(secret);
            dialog.BtnOk->click();
        });
    }

    static void choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // setCurrentIndex emits the index change, so the partner list follows as it does for a
        // person's choice.
        list->setCurrentIndex(index);
    }

    static int countOf(const char* table)
    {
        std::unique_ptr<TResultTable> rows;
        EXPECT_TRUE(DatabaseHandler->executeQuery(QStringLiteral("SELECT COUNT(*) AS N FROM [%1]").arg(table), {}, rows));
        // -1 when the query gave no rows, a value no real count equals.
        return rows ? int(rows->fieldAsInteger(u"N")) : -1;
    }

    qint64 run = 0;
    TIdList bags;
    TScriptedModalDialogs dialogs;
    // Declared before the selector, so it is already constructed when the selector's initialiser
    // takes a reference to it.
    TWndPassword password;
    std::vector<qint32> accessErrors;
    // Every access event the selector reports is collected, in order, for the release test to
    // check.
    TWndFindingsSelector selector{nullptr, password, [this](qint32 event) { accessErrors.push_back(event); }};
};

TEST_F(FindingsSelector, TheListsSortApartButAChoiceFindsItsOwnPartner)
{
    // Kind 0 with a run id prepares findings for runs. Codes sort by code with RRC001 first,
    // descriptions by text, so the two lists are ordered differently. Choosing in either list
    // moves the other to the partner of that entry.
    ASSERT_EQ(selector.initializeFindingsSelector(0, {run}), 0);
    EXPECT_EQ(selector.CbResultBarode->itemText(0), QStringLiteral("RRC001"));
    EXPECT_EQ(selector.CbResultDescription->currentText(), QStringLiteral("Lauf ohne Beanstandung"));
    choose(selector.CbResultBarode, QStringLiteral("RRC002"));
    EXPECT_EQ(selector.CbResultDescription->currentText(), QStringLiteral("Unwucht während des Laufs"));
    choose(selector.CbResultDescription, QStringLiteral("Lauf vorzeitig abgebrochen"));
    EXPECT_EQ(selector.CbResultBarode->currentText(), QStringLiteral("RRC004"));
    EXPECT_EQ(selector.manager().getResultCodeIdForBarcode(QStringLiteral("RRC004")), runResult(QStringLiteral("RRC004")));
    // An unknown barcode gives id 0.
    EXPECT_EQ(selector.manager().getResultCodeIdForBarcode(QStringLiteral("XYZ")), 0);
}

TEST_F(FindingsSelector, PreparingReportsWhatKeepsTheSelectorFromOpening)
{
    // Each tampering step stays in place, so later calls run with the earlier damage still there.
    // The codes 2, 5 and 3 are compared as returned.
    EXPECT_EQ(selector.initializeFindingsSelector(2, {run}), 2);
    tamper(QStringLiteral("UPDATE BAG_RESULTS SET DATASET_ACTIVE = 0"));
    EXPECT_EQ(selector.initializeFindingsSelector(1, bags), 5);
    tamper(QStringLiteral("DROP TABLE RUN_RESULTS"));
    EXPECT_EQ(selector.initializeFindingsSelector(0, {run}), 3);
}

TEST_F(FindingsSelector, TheHistoryShowsTheResultCodeAndEveryLaterFindingOfOneRowOnly)
{
    // The second bag has no result code and no findings, so only the no-findings text is shown.
    ASSERT_EQ(selector.initializeFindingsSelector(1, {bags[1]}), 0);
    EXPECT_EQ(selector.MemResultHistory->toPlainText().trimmed().toStdString(), noFindings.trimmed().toStdString());
    EXPECT_EQ(selector.manager().buildHistoryText(), noFindings);

    TBagFindingInformation finding;
    finding.BAG_ID = bags[0];
    finding.BAG_RESULT_ID = bagResult(QStringLiteral("BRC003"));
    finding.COMMENT = QStringLiteral("Nachkontrolle");
    ASSERT_TRUE(DatabaseHandler->addBagFinding(finding));
    // Prepared again after the write, so the new finding is read into the history.
    ASSERT_EQ(selector.initializeFindingsSelector(1, {bags[0]}), 0);
    saveWindowPicture(selector);
    // Read back after addBagFinding, so the expected date and time are the stored creation time,
    // formatted with the registry's formats.
    const TDateTime made = finding.TIME_CREATED;
    // The result code from the end of the run comes first, then each later finding with its
    // author, code text and comment.
    EXPECT_EQ(selector.manager().buildHistoryText(),
              QStringLiteral("Bisher zugewiesene Befundinformation:\r\n"
                             "Am Ende der Zentrifugation von Miriam Conrad\r\nBRC001: Beutel ohne Beanstandung\r\n"
                             "Am %1 um %2 von Anna ohnerecht\r\nBRC003: Hämolyse sichtbar\r\nNachkontrolle\r\n")
                  .arg(formatStoredDateTime(RegistryHandler->getFormatDate(), made),
                       formatStoredDateTime(RegistryHandler->getFormatTime(), made)));

    // With several bags there is no single history to show, so a note takes its place.
    ASSERT_EQ(selector.initializeFindingsSelector(1, bags), 0);
    EXPECT_TRUE(selector.MemResultHistory->toPlainText().contains(QStringLiteral("keine Anzeige der Befundhistorie")));
    EXPECT_EQ(selector.MemResultHistory->font().pointSize(), 10);
}

TEST_F(FindingsSelector, OneFindingIsWrittenForEveryChosenBag)
{
    // Kind 1 with the three bag ids, so one finding is applied to all three.
    const int result = showSelector(1, bags, [&](TWndFindingsSelector& shown) {
        choose(shown.CbResultBarode, QStringLiteral("BRC002"));
        shown.MemResultComment->setPlainText(QStringLiteral("Folie beschädigt"));
        shown.BtnAddResult->click();
        // Once a finding is added, the code list and the add button are locked until applying or
        // cancelling.
        EXPECT_FALSE(shown.BtnAddResult->isEnabled());
        EXPECT_FALSE(shown.CbResultBarode->isEnabled());
        // The history box now previews what is added. toPlainText gives LF line breaks here, not
        // the CRLF of the stored text.
        EXPECT_TRUE(shown.MemResultHistory->toPlainText().startsWith(
            QStringLiteral("Die folgende Information wird bei allen ausgewählten Datensätzen hinzugefügt:")));
        EXPECT_TRUE(shown.MemResultHistory->toPlainText().endsWith(
            QStringLiteral("Neu hinzuzufügender Befund:\n\nBRC002: Beutel undicht\nFolie beschädigt")));
        saveWindowPicture(shown);
        shown.BtnApplyChanges->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    TBagFindingsDataArray written;
    // Ordered by BAG_ID so row i lines up with bags[i].
    ASSERT_TRUE(DatabaseHandler->queryBagFindings(QStringLiteral("SELECT * FROM BAG_FINDINGS ORDER BY BAG_ID"), {},
                                                  written));
    ASSERT_EQ(written.size(), 3u);
    for (std::size_t i = 0; i < bags.size(); ++i) {
        EXPECT_EQ(written[i]->BAG_ID, bags[i]);
        EXPECT_EQ(written[i]->BAG_RESULT_ID, bagResult(QStringLiteral("BRC002")));
        EXPECT_EQ(written[i]->COMMENT, QStringLiteral("Folie beschädigt"));
        // Each finding's creator is the user logged on while applying.
        EXPECT_EQ(written[i]->CREATED_BY, UserManager->getCurrentUserId());
    }
}

TEST_F(FindingsSelector, ApplyingWithoutAFindingOrCancellingWritesNothing)
{
    // Applying with nothing added still accepts.
    EXPECT_EQ(showSelector(0, {run}, [](TWndFindingsSelector& shown) { shown.BtnApplyChanges->click(); }),
              QDialog::Accepted);
    // The added finding is cancelled with the dialog. Neither call leaves a row.
    EXPECT_EQ(showSelector(0, {run},
                           [](TWndFindingsSelector& shown) {
                               shown.BtnAddResult->click();
                               shown.BtnCancelOperation->click();
                           }),
              QDialog::Rejected);
    EXPECT_EQ(countOf("RUN_FINDINGS"), 0);
    // An empty comment is noted as such.
    EXPECT_TRUE(selector.MemResultHistory->toPlainText().endsWith(QStringLiteral("< kein Kommentar angegeben >")));
}

// A write refused for one of the bags leaves none of them a finding, and so does another
// program's lock; the message names the lock, or else the database's code.  The selector
// stays open with the finding and the comment, and "Übernehmen" once the cause is gone
// writes it for every bag once.
TEST_F(FindingsSelector, ARefusedWriteIsToldKeepsTheSelectorWithTheFindingAndStoresItOnceLater)
{
    std::optional<THeldDatabaseLock> lock;
    const struct
    {
        const char* name;
        std::function<void()> refuse;
        std::function<void()> allow;
        QString message;
    } cases[] = {
        {"a row the database refuses",
         [&] {
             // The trigger refuses only the third bag's insert. The count of 0 below shows that
             // the first two bags got nothing either, so the write is all or nothing.
             tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON BAG_FINDINGS WHEN NEW.BAG_ID = %1 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(bags[2]));
         },
         [&] { tamper(QStringLiteral("DROP TRIGGER refuse")); },
         QStringLiteral("Der Befund konnte nicht in der Datenbank gespeichert werden.\r\n"
                        "Es wurde keinem Datensatz ein Befund zugewiesen.\r\nDer Fehlercode lautet: 11614")},
        {"held by another program",
         [&] {
             lock.emplace(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
             ASSERT_TRUE(lock->isHeld());
         },
         [&] { lock.reset(); },
         QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.\r\n"
                        "Der Befund wurde daher noch keinem Datensatz zugewiesen.\r\n"
                        "Bitte versuchen Sie es später erneut.")},
    };
    // The lock wait is set once; it lets the locked case fail after waiting rather than block on
    // the held lock.
    DatabaseHandler->setLockWait(250);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied per case, so the count of 3 at the end belongs to this case alone.
        tamper(QStringLiteral("DELETE FROM BAG_FINDINGS"));
        boxes.shown.clear();
        // Set inside the answer, because the dialog is gone once execute returns.
        bool openAfterRefusal = false;
        int writtenWhileRefused = -1;
        const int result = showSelector(1, bags, [&](TWndFindingsSelector& shown) {
            choose(shown.CbResultBarode, QStringLiteral("BRC002"));
            shown.MemResultComment->setPlainText(QStringLiteral("Folie beschädigt"));
            shown.BtnAddResult->click();
            c.refuse();
            shown.BtnApplyChanges->click();
            openAfterRefusal = shown.isVisible();
            c.allow();
            // Counted after the cause is removed but before the second apply, so it shows what the
            // refused apply left: nothing.
            writtenWhileRefused = countOf("BAG_FINDINGS");
            EXPECT_EQ(shown.MemResultComment->toPlainText(), QStringLiteral("Folie beschädigt"));
            // The second apply writes and closes the dialog, which gives Accepted.
            shown.BtnApplyChanges->click();
        });
        EXPECT_TRUE(openAfterRefusal);
        EXPECT_EQ(writtenWhileRefused, 0);
        // One box in all, so the successful second apply showed none.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(result, QDialog::Accepted);
        // Three rows: one per bag, none written twice by the two applies.
        EXPECT_EQ(countOf("BAG_FINDINGS"), 3);
    }
}

TEST_F(FindingsSelector, UnderTheReleaseCancellingKeepsTheSelectorOpenAndWritesNothing)
{
    requireRelease();
    bool openAfterApply = false;
    // No password answer is queued, so the release dialog is not accepted and the selector stays
    // open.
    showSelector(0, {run}, [&](TWndFindingsSelector& shown) {
        shown.BtnAddResult->click();
        shown.BtnApplyChanges->click();
        openAfterApply = shown.isVisible();
    });
    EXPECT_TRUE(openAfterApply);
    // The password dialog opened on top of the selector and was the only other modal dialog.
    EXPECT_EQ(dialogs.shown, QStringList({"WndFindingsSelector", "WndPassword"}));
    EXPECT_EQ(countOf("RUN_FINDINGS"), 0);
}

TEST_F(FindingsSelector, FindingsGivenUnderReleaseShowInTheRunListsAndTheReport)
{
    requireRelease();
    const int result = showSelector(0, {run}, [&](TWndFindingsSelector& shown) {
        choose(shown.CbResultBarode, QStringLiteral("RRC003"));
        shown.MemResultComment->setPlainText(QStringLiteral("Kühlung geprüft"));
        shown.BtnAddResult->click();
        // Each queued answer is used by the next password dialog in turn: an unknown name, the
        // user without the extra bit, then the user with it.
        release(QStringLiteral("niemand"), QStringLiteral("falsch"));
        release(QStringLiteral("ohnerecht"), QStringLiteral("Ohne#Recht1"));
        release(QStringLiteral("befunder"), QStringLiteral("Mit#Recht1"));
        shown.BtnApplyChanges->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // One event in all from the two refused releases, and one rights message. The refusals do not
    // close the selector.
    EXPECT_EQ(accessErrors, std::vector<qint32>{510});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Sie verfügen nicht über die notwendigen Rechte, um einen\r\nBefund zuzuweisen!"));
    // The accepted release leaves that user logged on.
    EXPECT_EQ(UserManager->getCurrentUserName(), QStringLiteral("Anna befunder"));

    TRunSearchManager search(*DatabaseHandler, clock);
    ASSERT_EQ(search.searchRuns(), TListLoad::Rows);
    search.runs().updateDataTableView();
    int column = 0;
    // The column is found by its caption, so its position does not matter.
    while (search.runs().columnCaption(column) != QStringLiteral("Zweitbefund"))
        ++column;
    // The second finding shows its code in the run's row, row 1.
    EXPECT_EQ(search.runs().cellText(1, column), QStringLiteral("RRC003"));

    QTemporaryDir output;
    TPdfPrinter pdf(output.path());
    // The run report is printed through the PDF printer into the temporary folder.
    ReportPrinterHandler->printRunReports({run});
    ASSERT_EQ(pdf.jobs.size(), 1);
    EXPECT_TRUE(pdfText(pdf.jobs[0]).simplified().contains(
        QStringLiteral("Zweitbefund RRC003 [Temperatur außerhalb der Grenzen] zugewiesen von Anna befunder")));
}

} // namespace
