// The text of the run-processing warning and when it comes to the front.
#include "tests/support/RecordingRunWindows.h"

#include "comm/RunStoreWarningClass.h"

#include <gtest/gtest.h>

namespace {

const QString warningHeading = QStringLiteral("Fehler bei der Speicherung von Laufdaten!");

QString notStoredParagraph(int busAddress, const char* start, const char* reason, bool saved)
{
    return QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) konnte nicht "
                          "gespeichert werden (%3).")
               .arg(busAddress)
               .arg(QLatin1String(start), QLatin1String(reason)) +
           (saved ? QStringLiteral(" Er ist gesichert; die Software versucht es bei jedem Abfragezyklus und "
                                   "Programmstart erneut.")
                  : QStringLiteral(" Die Software versucht es bei jedem Abfragezyklus erneut; bei Programmende "
                                   "geht er verloren."));
}

QString storedParagraph(int busAddress, const char* start, const char* at)
{
    return QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse %1 (Prozessstart %2) wurde um %3 Uhr doch "
                          "gespeichert.")
        .arg(busAddress)
        .arg(QLatin1String(start), QLatin1String(at));
}

QString warningOf(const QStringList& paragraphs)
{
    return (QStringList{warningHeading} + paragraphs).join(QStringLiteral("\r\n"));
}

// 09:30:05 as the database keeps it, a little before the second.
const TDateTime earlierStart = roundTo6Decimals(encodeDateTime(2024, 3, 5, 9, 30, 5));
const TDateTime laterStart = encodeDateTime(2024, 3, 5, 9, 42, 0);

TEST(RunStoreWarning, ListsEveryRunOldestFirstAndTellsWhenOneIsStoredAfterAll)
{
    TRecordingRunWindows windows;
    TRunStoreWarning warning(windows);
    warning.tellNotStored(1, {3, earlierStart}, QStringLiteral("Fehlercode 11914"), true);
    warning.publish();
    warning.tellNotStored(2, {7, laterStart}, QStringLiteral("Istwerte nicht schreibbar"), false);
    warning.tellNotStored(1, {3, earlierStart}, QStringLiteral("Fehlercode 11914"), true);
    warning.publish();
    warning.tellStored(1, encodeDateTime(2024, 3, 5, 9, 44, 12));
    warning.publish();
    warning.publish();

    const QString first = notStoredParagraph(3, "05.03.2024 09:30", "Fehlercode 11914", true);
    const QString second = notStoredParagraph(7, "05.03.2024 09:42", "Istwerte nicht schreibbar", false);
    EXPECT_EQ(windows.warnings, (QStringList{warningOf({first}), warningOf({first, second}),
                                             warningOf({storedParagraph(3, "05.03.2024 09:30", "09:44:12"), second})}));
}

// Once the person has closed the warning, the runs it told of that are stored are dropped;
// the others come again with the next run refused, not with each further try.
TEST(RunStoreWarning, AfterItWasClosedOnlyTheRunsStillNotStoredComeAgain)
{
    TRecordingRunWindows windows;
    TRunStoreWarning warning(windows);
    warning.tellNotStored(1, {1, earlierStart}, QStringLiteral("Fehlercode 11914"), true);
    warning.tellNotStored(2, {2, laterStart}, QStringLiteral("Fehlercode 11914"), true);
    warning.publish();
    warning.tellStored(1, laterStart);
    warning.publish();
    windows.warningShown = false;
    windows.warnings.clear();

    warning.tellNotStored(2, {2, laterStart}, QStringLiteral("Fehlercode 10004"), true);
    warning.publish();
    EXPECT_TRUE(windows.warnings.isEmpty()) << "a further try of a run told of";
    warning.tellNotStored(3, {1, laterStart}, QStringLiteral("Fehlercode 11914"), true);
    warning.publish();
    EXPECT_EQ(windows.warnings, QStringList{warningOf({notStoredParagraph(2, "05.03.2024 09:42", "Fehlercode 10004", true),
                                                   notStoredParagraph(1, "05.03.2024 09:42", "Fehlercode 11914", true)})});
}

// A file set aside is named by its place, after the runs, and its run where its name
// tells it.
TEST(RunStoreWarning, FilesSetAsideFollowTheRuns)
{
    TRecordingRunWindows windows;
    TRunStoreWarning warning(windows);
    warning.tellNotStored(1, {1, laterStart}, QStringLiteral("Fehlercode 11914"), true);
    const TRunStoreWarning::TRun named{2, earlierStart};
    warning.tellSetAside(QStringLiteral("KeptRuns/a/F0002D20240305093005-01.run.damaged"), &named,
                         QStringLiteral("ungültige Werte"));
    warning.tellSetAside(QStringLiteral("KeptRuns/b/x.run.damaged"), nullptr, QStringLiteral("Datei zu groß"));
    warning.publish();
    EXPECT_EQ(windows.warnings,
              QStringList{warningOf({notStoredParagraph(1, "05.03.2024 09:42", "Fehlercode 11914", true),
                                 QStringLiteral("Der Lauf der Zentrifuge mit der Busadresse 2 (Prozessstart 05.03.2024 "
                                                "09:30) konnte nicht gespeichert werden (ungültige Werte)."),
                                 QStringLiteral("Diese Dateien gesicherter Läufe werden nicht gespeichert; sie bleiben "
                                                "zur Prüfung im Datenverzeichnis erhalten:"),
                                 QStringLiteral("KeptRuns/a/F0002D20240305093005-01.run.damaged (ungültige Werte)"),
                                 QStringLiteral("KeptRuns/b/x.run.damaged (Datei zu groß)")})});
}

} // namespace
