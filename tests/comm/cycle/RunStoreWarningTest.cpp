// The text of the run-processing warning and when it comes to the front.
#include "tests/support/RecordingRunWindows.h"

#include "comm/RunStoreWarningClass.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Expected headings: the failure heading while any told run or file is left unstored, the stored
// heading once every told run is stored, and the settled heading once the run is taken over
// elsewhere.
const QString failureHeading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!");
const QString storedHeading = QStringLiteral("Alle Laufdaten wurden gespeichert.");
const QString settledHeading = QStringLiteral("Es stehen keine Laufdaten mehr zur Speicherung aus.");
const QString setAsideIntro = QStringLiteral("Diese Dateien im Ordner der gesicherten Läufe werden nicht "
                                             "gespeichert; sie bleiben zur Prüfung im Datenverzeichnis erhalten:");

// Builds the expected paragraph for an unstored run. `saved` picks the closing sentence: kept runs
// are retried at each poll cycle and program start, unkept ones only at each cycle. `start` comes
// already formatted to the minute.
QString notStoredParagraph(int busAddress, const char* start, const char* reason, bool saved)
{
    // The two-string arg fills %2 and %3 in one pass, so a '%' sequence inside the start text is
    // not filled by the reason.
    return QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) konnte nicht "
                          "gespeichert werden (%3).")
               .arg(busAddress)
               .arg(QLatin1String(start), QLatin1String(reason)) +
           (saved ? QStringLiteral(" Er ist gesichert; die Software versucht es bei jedem Abfragezyklus und "
                                   "Programmstart erneut.")
                  : QStringLiteral(" Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende "
                                   "geht er verloren."));
}

// `at` is the storing time with seconds, for example "09:44:12", while the start text shows
// minutes only.
QString storedParagraph(int busAddress, const char* start, const char* at)
{
    return QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) wurde um %3 Uhr doch "
                          "gespeichert.")
        .arg(busAddress)
        .arg(QLatin1String(start), QLatin1String(at));
}

// The file is named by the path passed in, with no run named.
QString notReadParagraph(const char* place, const char* reason)
{
    return QStringLiteral("Die Datei %1 konnte nicht gelesen werden (%2). Sie bleibt erhalten; die Software "
                          "versucht es bei jedem Abfragezyklus und Programmstart erneut.")
        .arg(QLatin1String(place), QLatin1String(reason));
}

// Each entry a paragraph of its own, a blank line before it.
QString warningOf(const QString& heading, const QStringList& paragraphs)
{
    // Example: heading H with paragraphs a and b gives "H\r\n\r\na\r\n\r\nb".
    return (QStringList{heading} + paragraphs).join(QStringLiteral("\r\n\r\n"));
}

// Uses the failure heading, which every warning expects while something is still unstored.
QString warningOf(const QStringList& paragraphs)
{
    return warningOf(failureHeading, paragraphs);
}

// 09:30:05 as the database keeps it, a little before the second.
TDateTime earlierStart()
{
    // Six decimals of a day is a step of 0.0864 s, so this start lands about 0.018 s before
    // 09:30:05. The expected text "09:30" shows that the minute is unaffected.
    return roundTo6Decimals(encodeDateTime(2024, 3, 5, 9, 30, 5));
}
TDateTime laterStart()
{
    return encodeDateTime(2024, 3, 5, 9, 42, 0);
}

// The later run told first stays first: news go at the end, and an entry changes where it
// stands.  The heading says that runs are missing while one is, and that all are stored once
// they are.
TEST(RunStoreWarning, ListsTheRunsInTheOrderToldAndSaysWhenAllAreStored)
{
    // The first argument of each tell ties later calls to the same entry: tellStored(1, …)
    // replaces the paragraph told under 1 in its place.
    TRecordingRunWindows windows;
    TRunStoreWarning warning(windows);
    const TRunStoreWarning::TRun later{7, laterStart()};
    const TRunStoreWarning::TRun earlier{3, earlierStart()};
    warning.tellNotStored(1, later, QStringLiteral("Istwerte nicht schreibbar"), false);
    warning.publish();
    warning.tellNotStored(2, earlier, QStringLiteral("Fehlercode 11914"), true);
    // Repeating the same refusal for run 7 neither moves it behind run 3 nor adds a paragraph.
    warning.tellNotStored(1, later, QStringLiteral("Istwerte nicht schreibbar"), false);
    warning.publish();
    // Run 7's paragraph turns into its stored paragraph at the front. The heading stays failure
    // because run 3 is still unstored.
    warning.tellStored(1, later, encodeDateTime(2024, 3, 5, 9, 44, 12));
    warning.publish();
    // A publish with nothing told since the last one records no warning, so five publishes yield
    // four entries.
    warning.publish();
    warning.tellStored(2, earlier, encodeDateTime(2024, 3, 5, 9, 45, 0));
    warning.publish();

    const QString first = notStoredParagraph(7, "05.03.2024 09:42", "Istwerte nicht schreibbar", false);
    const QString second = notStoredParagraph(3, "05.03.2024 09:30", "Fehlercode 11914", true);
    const QString firstStored = storedParagraph(7, "05.03.2024 09:42", "09:44:12");
    EXPECT_EQ(windows.warnings,
              (QStringList{warningOf({first}), warningOf({first, second}), warningOf({firstStored, second}),
                           warningOf(storedHeading,
                                     {firstStored, storedParagraph(3, "05.03.2024 09:30", "09:45:00")})}));
}

// Once the person has closed the warning, the runs it told of that are stored are dropped;
// the others come again with the next run refused, not with each further try.
TEST(RunStoreWarning, AfterItWasClosedOnlyTheRunsStillNotStoredComeAgain)
{
    // Run 1 is stored before the close, so after the close only bus 2 remains.
    TRecordingRunWindows windows;
    TRunStoreWarning warning(windows);
    warning.tellNotStored(1, {1, earlierStart()}, QStringLiteral("Fehlercode 11914"), true);
    warning.tellNotStored(2, {2, laterStart()}, QStringLiteral("Fehlercode 11914"), true);
    warning.publish();
    warning.tellStored(1, {1, earlierStart()}, laterStart());
    warning.publish();
    // Stands in for the person closing the warning; the recorded texts are cleared so only later
    // publishes are checked.
    windows.warningShown = false;
    windows.warnings.clear();

    // A retry of a run already told, even with a new reason, publishes nothing.
    warning.tellNotStored(2, {2, laterStart()}, QStringLiteral("Fehlercode 10004"), true);
    warning.publish();
    EXPECT_TRUE(windows.warnings.isEmpty()) << "a further try of a run told of";
    // A refusal under a new key, here bus 1 with the later start, brings the warning back. Bus 2's
    // paragraph then carries its latest reason, 10004, and stored run 1 is gone.
    warning.tellNotStored(3, {1, laterStart()}, QStringLiteral("Fehlercode 11914"), true);
    warning.publish();
    EXPECT_EQ(windows.warnings,
              QStringList{warningOf({notStoredParagraph(2, "05.03.2024 09:42", "Fehlercode 10004", true),
                                     notStoredParagraph(1, "05.03.2024 09:42", "Fehlercode 11914", true)})});
}

// A file is told by its place, whatever its name pretends: as one not read yet, which names
// its run once the file is read and stored, or in the list of those set aside, after the
// runs, in the order told.
TEST(RunStoreWarning, FilesAreToldByTheirPlace)
{
    TRecordingRunWindows windows;
    TRunStoreWarning warning(windows);
    warning.tellNotStored(1, {1, laterStart()}, QStringLiteral("Fehlercode 11914"), true);
    // The paragraph quotes the path exactly as passed.
    warning.tellNotRead(2, QStringLiteral("KeptRuns/a/F0002D20240305093005-01.run"),
                        QStringLiteral("Datei nicht sperrbar"));
    warning.tellNotRead(3, QStringLiteral("KeptRuns/a/F0004D20240305093005-01.run"),
                        QStringLiteral("Datei nicht lesbar"));
    // Set-aside files share one paragraph after the run and not-read paragraphs, each as "path
    // (reason)" on its own CRLF line.
    warning.tellSetAside(0, QStringLiteral("KeptRuns/b/F0010D20261216100000-01.run.damaged"),
                         QStringLiteral("nicht von diesem Programm versiegelt"));
    warning.publish();
    // Entry 2, told as unread, becomes the stored paragraph of bus 2's run in the same position.
    warning.tellStored(2, {2, earlierStart()}, laterStart());
    // Setting entry 3 aside drops its not-read paragraph. In the expected list, its a/ path comes
    // before the b/ path told earlier.
    warning.tellSetAside(3, QStringLiteral("KeptRuns/a/F0004D20240305093005-01.run.damaged"),
                         QStringLiteral("ungültige Werte"));
    warning.publish();

    const QString run = notStoredParagraph(1, "05.03.2024 09:42", "Fehlercode 11914", true);
    EXPECT_EQ(windows.warnings,
              (QStringList{
                  warningOf({run, notReadParagraph("KeptRuns/a/F0002D20240305093005-01.run", "Datei nicht sperrbar"),
                             notReadParagraph("KeptRuns/a/F0004D20240305093005-01.run", "Datei nicht lesbar"),
                             setAsideIntro + QStringLiteral("\r\nKeptRuns/b/F0010D20261216100000-01.run.damaged "
                                                            "(nicht von diesem Programm versiegelt)")}),
                  warningOf({run, storedParagraph(2, "05.03.2024 09:30", "09:42:00"),
                             setAsideIntro + QStringLiteral("\r\nKeptRuns/a/F0004D20240305093005-01.run.damaged "
                                                            "(ungültige Werte)\r\n"
                                                            "KeptRuns/b/F0010D20261216100000-01.run.damaged "
                                                            "(nicht von diesem Programm versiegelt)")})}));
}

// The heading says what holds of everything told.
TEST(RunStoreWarning, TheHeadingSaysWhetherAnythingIsLeftUnstored)
{
    const TRunStoreWarning::TRun run{1, laterStart()};
    const QString place = QStringLiteral("KeptRuns/a/x.run");
    using TTell = std::function<void(TRunStoreWarning&)>;
    // Each case runs from the same start, run 1 refused and published, then applies its own tell
    // before a second publish.
    const struct
    {
        const char* name;
        TTell tell;
        QString heading;
    } cases[] = {
        {"a run stored", [&](TRunStoreWarning& w) { w.tellStored(1, run, laterStart()); }, storedHeading},
        {"a run not stored", [&](TRunStoreWarning&) {}, failureHeading},
        {"the run stored, a file not read yet",
         [&](TRunStoreWarning& w) {
             w.tellStored(1, run, laterStart());
             w.tellNotRead(2, place, QStringLiteral("Datei nicht lesbar"));
         },
         failureHeading},
        {"a file set aside, the run stored",
         [&](TRunStoreWarning& w) {
             w.tellStored(1, run, laterStart());
             w.tellSetAside(0, place, QStringLiteral("Datei zu groß"));
         },
         failureHeading},
        {"the run taken over by another program", [&](TRunStoreWarning& w) { w.tellTakenElsewhere(1); },
         settledHeading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder and warning for each case, so no case sees an earlier one's entries.
        TRecordingRunWindows windows;
        TRunStoreWarning warning(windows);
        warning.tellNotStored(1, run, QStringLiteral("Fehlercode 11914"), true);
        warning.publish();
        c.tell(warning);
        warning.publish();
        // Checking heading plus the blank line makes sure the heading is the whole first
        // paragraph, not just a prefix of it.
        EXPECT_TRUE(warning.text().startsWith(c.heading + QStringLiteral("\r\n\r\n")))
            << warning.text().toStdString();
    }
}

} // namespace
