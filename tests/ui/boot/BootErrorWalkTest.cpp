/*
 * Tests TBootErrorWalk against a fake TBootRepairs that records which repairs are called. Each
 * rerun of the boot stages on the fake loads the next scripted set of codes into the global error
 * collector. A test fills the collector with collect(), scripts the message-box answers, runs the
 * walk and checks its result, the boxes shown, the repairs called and the number of reruns. In
 * every failing case checked, the last box is the fatal end text.
 */
#include "ui/main/BootErrorWalkClass.h"

#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/ui/boot/FatalEndText.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Each rerun of the stages leaves the next scripted set of codes in the collector.
class TFakeRepairs : public TBootRepairs
{
public:
    // The collector is cleared first, so no code carries over from the previous pass. With no
    // scripted passes left, a rerun leaves the collector empty.
    void executeBootSequence() override
    {
        ++reruns;
        ProgramErrorHandler->clearErrors();
        if (passes.empty())
            return;
        for (int code : passes.front())
            ProgramErrorHandler->addError(code);
        passes.pop_front();
    }
    void deleteProductKey() override { calls.push_back("deleteProductKey"); }
    // Each repair records its name. When repairsWork is false, it leaves its own failure code as
    // the only collected code for the walk to report.
    bool createLocalDataDirectory() override { return repair("createLocalDataDirectory", 90101); }
    bool restoreDefaultConfiguration() override { return repair("restoreDefaultConfiguration", 90201); }
    bool restoreDefaultDatabase() override { return repair("restoreDefaultDatabase", 90204); }
    bool backupDatabase() override
    {
        calls.push_back("backupDatabase");
        return backupWorks;
    }
    bool updateDatabase() override
    {
        calls.push_back("updateDatabase");
        // A failed upgrade replaces the collected codes with 10001, yet DatabaseUpgrade expects
        // the walk's message to name 10008.
        ProgramErrorHandler->clearErrors();
        if (!upgradeWorks)
            ProgramErrorHandler->addError(10001);
        return upgradeWorks;
    }
    // WorkspaceMessagesNameThePath expects this path inside the workspace message.
    QString workspacePath() const override { return QStringLiteral("/srv/ws/"); }
    bool isDatabaseHeldElsewhere() const override { return false; }

    // Each entry is the code set of one rerun, taken from the front.
    std::deque<std::vector<int>> passes;
    std::vector<std::string> calls;
    bool repairsWork = true;
    bool backupWorks = true;
    bool upgradeWorks = true;
    int reruns = 0;

private:
    bool repair(const char* name, int failure)
    {
        calls.push_back(name);
        ProgramErrorHandler->clearErrors();
        if (!repairsWork)
            ProgramErrorHandler->addError(failure);
        return repairsWork;
    }
};

struct TWalkFixture : ::testing::Test
{
    void collect(std::initializer_list<int> codes)
    {
        ProgramErrorHandler->clearErrors();
        for (int code : codes)
            ProgramErrorHandler->addError(code);
    }
    void collect(int code, const QString& detail)
    {
        ProgramErrorHandler->clearErrors();
        ProgramErrorHandler->addError(code, detail);
    }
    // Each call builds a new walk, but the fake repairs and the recorded boxes stay for the whole
    // test, so calls, reruns and boxes add up across walks.
    bool walk() { return TBootErrorWalk(repairs).run(); }
    QString lastText() const { return boxes.shown.back().text; }

    TScriptedMessageBoxes boxes;
    TFakeRepairs repairs;
};

} // namespace

TEST_F(TWalkFixture, CleanBootShowsNothing)
{
    collect({});
    EXPECT_TRUE(walk());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TWalkFixture, RegistryRepairYesRerunsNoEnds)
{
    // After Yes the product key is deleted and the stages rerun once. No passes are scripted, so
    // the rerun is clean and the walk succeeds.
    collect({80201});
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(walk());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(boxes.shown[0].buttons, TMessageButtons::YesNo);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Ein benötigter Eintrag in der Registry wurde nicht gefunden. Der\r\n"
                             "Fehler lässt sich durch eine erneute Initialisierung der Registry\r\n"
                             "beseitigen. Soll dieses jetzt ausgeführt werden?\r\n(Fehlercode: 80201)"));
    EXPECT_EQ(repairs.calls, std::vector<std::string>{"deleteProductKey"});
    EXPECT_EQ(repairs.reruns, 1);

    // The first walk's box is still recorded, so this walk's message is the second box and the end
    // text the third.
    collect({80603});
    boxes.answer(TMessageAnswer::No);
    EXPECT_FALSE(walk());
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("Ein Zugriff auf die Registry hat zu einem")));
    EXPECT_EQ(lastText(), fatalEnd);
}

TEST_F(TWalkFixture, MissingDataFolderCreatedThenBootGoesOn)
{
    collect({90001});
    // The rerun after creating the folder yields 90002, which leads to restoring the
    // configuration. The next rerun is clean, so exactly two question boxes appear.
    repairs.passes = {{90002}, {}};
    boxes.answer(TMessageAnswer::Yes);
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(walk());
    EXPECT_EQ(repairs.calls,
              (std::vector<std::string>{"createLocalDataDirectory", "restoreDefaultConfiguration"}));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Warning);
    EXPECT_FALSE(boxes.shown[0].text.contains(QStringLiteral("Fehlercode")));
}

TEST_F(TWalkFixture, RepairQuestionNoEndsWithoutItsOwnMessage)
{
    // Answering No ends the walk with the end text straight after the question; no repair runs and
    // no further message is shown for 90003.
    collect({90003});
    boxes.answer(TMessageAnswer::No);
    EXPECT_FALSE(walk());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(lastText(), fatalEnd);
    EXPECT_TRUE(repairs.calls.empty());
}

TEST_F(TWalkFixture, FailedRepairReportsTheRepairsCode)
{
    collect({90003});
    repairs.repairsWork = false;
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_FALSE(walk());
    // Question, the repair's own failure (90204), then the end: the walk goes on after
    // the repair's first code, of which there are no more.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_TRUE(
        boxes.shown[1].text.startsWith(QStringLiteral("Die Datenbankdatei konnte nicht in das lokale")));
    EXPECT_EQ(lastText(), fatalEnd);
}

TEST_F(TWalkFixture, WorkspaceMessagesNameThePath)
{
    // No answer is scripted; the walk still fails, and the message carries workspacePath() on its
    // own line.
    collect({90005});
    EXPECT_FALSE(walk());
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Die Konfigurationsdatei befindet sich nicht im Arbeitsbereich\r\n"
                             "/srv/ws/\r\nBitte prüfen Sie den Verzeichnisinhalt."));
}

TEST_F(TWalkFixture, DatabaseUpgrade)
{
    // Yes leads to a backup, then the update, and an information box closes the walk.
    collect({10008});
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_TRUE(walk());
    EXPECT_EQ(repairs.calls, (std::vector<std::string>{"backupDatabase", "updateDatabase"}));
    EXPECT_EQ(boxes.shown.back().kind, TMessageKind::Information);

    // A failing upgrade names 10008, then the end.
    repairs.calls.clear();
    repairs.upgradeWorks = false;
    collect({10008});
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_FALSE(walk());
    // The box before the end text names 10008, the collected code, not the 10001 that the failed
    // update left behind.
    EXPECT_EQ(boxes.shown[boxes.shown.size() - 2].text,
              QStringLiteral("Die Aktualisierung der Datenbank konnte nicht erfolgreich\r\n"
                             "durchgeführt werden. Ein Betrieb von Quorlane Plus ist\r\n"
                             "daher nicht möglich.\r\n(Fehlercode: 10008)"));
    EXPECT_EQ(lastText(), fatalEnd);
}

TEST_F(TWalkFixture, NoUpgradeWithoutBackup)
{
    collect({10008});
    // A failed backup stops the walk before updateDatabase is called.
    repairs.backupWorks = false;
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_FALSE(walk());
    EXPECT_EQ(repairs.calls, std::vector<std::string>{"backupDatabase"});
}

TEST_F(TWalkFixture, EngineDetailFollowsAnEmptyLine)
{
    // The engine's detail follows the code after an empty line. A detail of a single space adds
    // nothing: the third box is the second walk's message, since the first walk shows its message
    // and the end text.
    collect(11705, QStringLiteral("no such column: X"));
    EXPECT_FALSE(walk());
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("(Fehlercode: 11705)\r\n\r\nno such column: X")));
    collect(11705, QStringLiteral(" "));
    EXPECT_FALSE(walk());
    EXPECT_TRUE(boxes.shown[2].text.endsWith(QStringLiteral("(Fehlercode: 11705)")));
}

TEST_F(TWalkFixture, EveryRangeHasItsText)
{
    struct Case
    {
        int code;
        const char* firstLine;
    };
    // One code for each range, each expected to end the walk with a message followed by the end
    // text. 10006 and 12401 share a text, as do 125000 and 9999, which get the general one.
    const Case cases[] = {
        {10002, "Beim Versuch des Zugriffs auf die Datenbank ist ein Fehler"},
        {10101, "Eine benötigte Tabelle befindet sich nicht in der Datenbank."},
        {12302, "Während des Zugriffs auf eine Tabelle der Datenbank ist ein"},
        {10504, "Die Software konnte eine benötigte Tabelle der Datenbank nicht"},
        {10006, "Bei der Initialisierung mit Daten aus der Datenbank ist ein"},
        {12401, "Bei der Initialisierung mit Daten aus der Datenbank ist ein"},
        {20001, "Bei der Initialisierung der Verwaltung der Gerätekonfigurationen"},
        {30105, "Bei der Initialisierung der internen Geräteverwaltung ist ein"},
        {40105, "Bei der Initialisierung der internen Anwenderverwaltung ist"},
        {50001, "Bei der Initialisierung der internen Produktverwaltung ist"},
        {60001, "Bei der Initialisierung der internen Ergebniscodeverwaltung"},
        {70001, "Bei der Initialisierung der internen Zentrifugationsverwaltung"},
        {80002, "Die Software konnte die fehlenden Einträge in der Registry nicht"},
        {80102, "Bei der Programminitialisierung mit Daten aus der Registry ist"},
        {90007, "Bei der Initialisierung mit Daten der Programmkonfiguration ist"},
        {100301, "Bei der Initialisierung der Software ist ein Fehler aufgetreten,"},
        {110001, "Bei der Initialisierung der internen Verwaltung der geplanten"},
        {125000, "Bei der Initialisierung der Software ist ein allgemeiner Fehler"},
        {9999, "Bei der Initialisierung der Software ist ein allgemeiner Fehler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Boxes add up across walks, so each case starts from an empty list to keep the count at
        // two.
        boxes.shown.clear();
        collect({c.code});
        EXPECT_FALSE(walk());
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QString::fromUtf8(c.firstLine)));
        EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("(Fehlercode: %1)").arg(c.code)));
        EXPECT_EQ(boxes.shown[1].text, fatalEnd);
    }
}

TEST_F(TWalkFixture, TwoFatalCodesTwoMessagesOneEnd)
{
    // Each fatal code gets its own message, and a single end text follows both.
    collect({30105, 40105});
    EXPECT_FALSE(walk());
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(lastText(), fatalEnd);
}

TEST_F(TWalkFixture, OnlyTheFirstBootCheckIsReported)
{
    // Of the two codes only the first gets a box, the stages rerun once, and the walk succeeds.
    // 100001 alone also gets a box and the walk still succeeds.
    collect({100102, 100201});
    EXPECT_TRUE(walk());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Längenprüfung")));
    EXPECT_EQ(repairs.reruns, 1);

    boxes.shown.clear();
    collect({100001});
    EXPECT_TRUE(walk());
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("deaktiviert. (Fehlercode: 100001)")));
}

TEST_F(TWalkFixture, FatalThenRepairQuestionStillAskedButEnds)
{
    // A fatal code comes first. The repair question for 80201 is still asked and carried out with
    // one rerun, but the walk ends with the end text.
    collect({30105, 80201});
    boxes.answer(TMessageAnswer::Ok);
    boxes.answer(TMessageAnswer::Yes);
    EXPECT_FALSE(walk());
    EXPECT_EQ(repairs.calls, std::vector<std::string>{"deleteProductKey"});
    EXPECT_EQ(repairs.reruns, 1);
    EXPECT_EQ(lastText(), fatalEnd);
}
