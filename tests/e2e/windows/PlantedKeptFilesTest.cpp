// Files planted among the kept runs, as anyone with access to a shared workspace may put
// them there: named as kept runs of centrifuges at bus addresses that no instrument has, and
// holding no sealed run.  The start of the real program sets each aside, and its run-storage
// warning tells each by its place and why, never as a run of a centrifuge that the name
// pretends.  What the warning says is read as a screen reader reads it.
#include "tests/support/KeptRunFiles.h"
#include "tests/support/LoggedOnDesktopFixture.h"
#include "tests/support/ScreenPictures.h"

#include <QDir>

namespace {

// Two starts of the program and one more with the warning, on two loaded cores.
constexpr int plantedFilesBudgetMs = 240000;
const QString warningWindowTitle = QStringLiteral("Warning");

class PlantedKeptFiles : public TLoggedOnDesktopFixture
{
protected:
    PlantedKeptFiles() : TLoggedOnDesktopFixture(plantedFilesBudgetMs) {}

    // Line ends as a reader passes them on, whichever the label holds.
    QString warningText() const
    {
        return labels(showingIn(warningWindowTitle))
            .join(u'\n')
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
};

TEST_F(PlantedKeptFiles, AreToldByTheirPlaceAloneNeverAsRuns)
{
    const QString folder = keptRunFolder(dataFolder());
    const QStringList planted = plantKeptRunLookalikes(folder);
    ASSERT_EQ(planted.size(), 30);
    QStringList told;
    for (const QString& name : planted)
        told << QDir(dataFolder()).relativeFilePath(folder + name) +
                    QStringLiteral(".damaged (nicht von diesem Programm versiegelt)");

    QProcess& program = startProgram();
    ASSERT_FALSE(windowWithin(warningWindowTitle, 3 * effectMs).isEmpty()) << "no warning";
    ASSERT_TRUE(waitUntil(atMostEvery(200, [&] { return warningText().contains(told.back()); }), effectMs, 100))
        << warningText().toStdString();
    saveScreenPicture(xServer(), QStringLiteral("planted-kept-files"));
    const QString text = warningText();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Fehler bei der Speicherung von Laufdaten!\n\n"
                       "Diese Dateien im Ordner der gesicherten Läufe werden nicht "
                       "gespeichert; sie bleiben zur Prüfung im Datenverzeichnis erhalten:\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(told.join(u'\n')))
        << "each file by its place, one a line: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Busadresse"))) << text.toStdString();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.run")}, QDir::Files), QStringList()) << "not set aside";
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.run.damaged")}, QDir::Files).size(), 30);
    ASSERT_NO_FATAL_FAILURE(endProgram(program));
}

} // namespace
