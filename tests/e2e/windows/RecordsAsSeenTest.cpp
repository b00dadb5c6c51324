// The records of the real program as a person meets them, on a desktop with a window manager
// and the real helper programs: a run that ended with Bridgmar, found in run management and
// printed, and the initial password of a user added without one.  What the windows show,
// and where, is read as a screen reader reads it; the printed protocol as its PDF file's
// text; pictures of the screen go to the build tree.
#include "tests/e2e/windows/VelocorRunFixture.h"
#include "tests/support/PdfPictures.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScreenPictures.h"

#include <QTemporaryDir>
#include <algorithm>

namespace {

// Logged on and a run keyed in at a Velocor within two minutes on two loaded cores; the
// rest is for inputs given again.
constexpr int recordsBudgetMs = 420000;
const QString printDialogTitle = QStringLiteral("Drucken");
// The review of a run that was being recorded when the interface program ended, as run
// management lists its code and the protocol prints it.
const QString interfaceEndedCode = QStringLiteral("F-26");
const QString interfaceEndedReview =
    interfaceEndedCode + QStringLiteral(",Feldbus-Schnittstellenprogramm während Aufzeichnung beendet");

// The run grid as a screen reader finds it: where it shows its rows, its column headers and
// the cells of its rows, row after row.  The headers tell where a column lies only while the
// grid is not scrolled (the accessibility bus gives their places unscrolled); the cells tell
// where they show.
struct TGridView
{
    struct TPart
    {
        QString text;
        QRect extents;
    };

    // Where the grid shows its headers and rows.  The bus does not tell the grid's scroll
    // bars; with one run no vertical one shows, and a horizontal one lies below the rows.
    QRect extents;
    std::vector<TPart> headers;
    std::vector<TPart> cells;

    std::optional<TPart> header(const QString& column) const { return part(headers, column); }
    // The first row's cell in that column.
    std::optional<TPart> firstRowCell(const QString& column) const { return part(cells, column); }

    bool holdsARun() const
    {
        return std::any_of(cells.begin(), cells.end(),
                           [](const TPart& cell) { return !cell.text.isEmpty(); });
    }

    // Whether the first row's cell of that column lies wholly where the grid shows its rows.
    bool showsColumn(const QString& column) const
    {
        const std::optional<TPart> cell = firstRowCell(column);
        return cell && !cell->extents.isEmpty() && extents.contains(cell->extents);
    }

    // The part at the place of that column's (first) header among the parts.
    std::optional<TPart> part(const std::vector<TPart>& parts, const QString& column) const
    {
        const auto found = std::find_if(headers.begin(), headers.end(),
                                        [&](const TPart& header) { return header.text == column; });
        const std::size_t index = std::size_t(found - headers.begin());
        return index < std::min(headers.size(), parts.size()) ? std::optional<TPart>(parts[index])
                                                              : std::nullopt;
    }

    std::string layout() const
    {
        QStringList parts{describe(QStringLiteral("grid"), extents)};
        for (const auto* list : {&headers, &cells}) {
            for (const TPart& shown : *list)
                parts << describe(shown.text, shown.extents);
        }
        return parts.join(QStringLiteral("; ")).toStdString();
    }
};

class RecordsAsSeen : public TVelocorRunFixture
{
protected:
    RecordsAsSeen() : TVelocorRunFixture(recordsBudgetMs) {}

    // The edit field that stands right of the label, on its line.
    std::optional<TAccessibleObject> fieldBeside(const QString& title, const QString& label) const
    {
        const std::vector<TAccessibleObject> shown = showingIn(title);
        const auto caption = std::find_if(shown.begin(), shown.end(), [&](const TAccessibleObject& o) {
            return o.role == QStringLiteral("label") && o.name == label;
        });
        if (caption == shown.end())
            return std::nullopt;
        const QRect labelExtents = reader->extents(*caption);
        std::optional<TAccessibleObject> nearest;
        int nearestLeft = 0;
        for (const TAccessibleObject& o : shown) {
            const QRect field = reader->extents(o);
            if (o.role != QStringLiteral("text") || field.left() < labelExtents.right() ||
                field.top() > labelExtents.center().y() || field.bottom() < labelExtents.center().y())
                continue;
            if (!nearest || field.left() < nearestLeft) {
                nearest = o;
                nearestLeft = field.left();
            }
        }
        return nearest;
    }

    // A click into the field beside the label, and the text typed over what it holds.
    void typeIntoFieldBeside(const QString& title, const QString& label, const QString& text)
    {
        const std::optional<TAccessibleObject> field = fieldBeside(title, label);
        ASSERT_TRUE(field && field->enabled) << "no field for " << label.toStdString();
        click(*field);
        key(QStringLiteral("ctrl+a"));
        typeText(text);
    }

    // Bridgmar ends as if it crashed; the program says so in a box, which is answered.
    void endBridgmar()
    {
        const qint64 process = xServer()
                                   .xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                             u'^' + QRegularExpression::escape(bridgmarTitle) + u'$',
                                             QStringLiteral("getwindowpid")})
                                   .toLongLong();
        ASSERT_TRUE(runsProgram(process, QStringLiteral("bridgmar"))) << "no Bridgmar";
        killProgram(process, QStringLiteral("bridgmar"));
        const QString box = windowWithin(QStringLiteral("Fehler"), velocorAnswerMs);
        ASSERT_FALSE(box.isEmpty()) << "nobody was told";
        saveScreenPicture(xServer(), QStringLiteral("bridgmar-ended"));
        EXPECT_TRUE(
            labels(showingIn(QStringLiteral("Fehler")))
                .join(u' ')
                .contains(QStringLiteral("Das Feldbus-Schnittstellenprogramm Bridgmar wurde beendet.")));
        ASSERT_TRUE(desktop.pressUntilGone(box, QStringLiteral("Return")));
    }

    // Run management opened from the main window's menu, and the runs of its period searched
    // until the run shows: the grid holds an empty row while it finds none, and the run is
    // stored a moment after Bridgmar's end.
    void openRunManagementAndSearch()
    {
        ASSERT_NO_FATAL_FAILURE(chooseMenuItem(QStringLiteral("Auswertung"),
                                               QStringLiteral("Zentrifugationsdaten"), runManagementTitle));
        ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Suchen"), toolButton,
                                           atMostEvery(500, [&] { return grid().holdsARun(); })));
    }

    TGridView grid() const
    {
        TGridView view;
        const std::optional<TAccessibleObject> table =
            findShowing(runManagementTitle, {}, QStringLiteral("table"));
        if (!table)
            return view;
        view.extents = reader->extents(*table);
        for (const TAccessibleObject& part : reader->children(*table)) {
            if (part.role == QStringLiteral("column header"))
                view.headers.push_back({part.name, reader->extents(part)});
            else if (part.role == QStringLiteral("cell"))
                view.cells.push_back({part.name, reader->extents(part)});
        }
        return view;
    }

    // "Protokoll" and the program's print dialog, printing into a PDF file of that name.
    void printTheProtocol(const QString& file)
    {
        ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Protokoll"), toolButton, [&] {
            return !xServer().windowsNamed(printDialogTitle).isEmpty();
        }));
        saveScreenPicture(xServer(), QStringLiteral("print-dialog"));
        // With no printer installed the dialog offers only the PDF file.
        const std::optional<TAccessibleObject> output =
            waitForObject(printDialogTitle, QStringLiteral("Ausgabedatei:"), QStringLiteral("text"));
        ASSERT_TRUE(output) << "the print dialog offers no output file";
        click(*output);
        key(QStringLiteral("ctrl+a"));
        typeText(file);
        ASSERT_NO_FATAL_FAILURE(clickUntil(printDialogTitle, printDialogTitle, toolButton, [&] {
            return xServer().windowsNamed(printDialogTitle).isEmpty();
        }));
        ASSERT_TRUE(waitUntil(atMostEvery(500, [&] { return !pdfText(file).isEmpty(); }), effectMs, 100))
            << "nothing was printed";
    }

    // A person widens the program's column to read it, and scrolls to the end of the row.
    void widenAndScrollTheGrid()
    {
        const TGridView before = grid();
        const std::optional<TGridView::TPart> program = before.header(QStringLiteral("Programm"));
        ASSERT_TRUE(program) << before.layout();
        const QPoint edge(program->extents.right(), program->extents.center().y());
        const auto drag = [&] {
            xServer().xdotool({QStringLiteral("mousemove"), QString::number(edge.x()),
                               QString::number(edge.y()), QStringLiteral("mousedown"), QStringLiteral("1")});
            for (int step = 1; step <= 8; ++step)
                xServer().xdotool({QStringLiteral("mousemove"), QString::number(edge.x() + step * 50),
                                   QString::number(edge.y())});
            xServer().xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        };
        const auto widened = [&] {
            const std::optional<TGridView::TPart> now = grid().header(QStringLiteral("Programm"));
            return now && now->extents.width() > program->extents.width() + 200;
        };
        ASSERT_TRUE(repeatUntil(drag, atMostEvery(300, widened), desktop.deadline(), 3000))
            << "the column did not widen: " << grid().layout();
        const auto idOutOfSight = [&] { return !grid().showsColumn(QStringLiteral("ID")); };
        const QPoint middle = before.extents.center();
        ASSERT_TRUE(repeatUntil(
            [&] {
                xServer().xdotool({QStringLiteral("mousemove"), QString::number(middle.x()),
                                   QString::number(middle.y()), QStringLiteral("click"),
                                   QStringLiteral("--repeat"), QStringLiteral("10"), QStringLiteral("7")});
            },
            atMostEvery(300, idOutOfSight), desktop.deadline(), 2000))
            << "the grid did not scroll: " << grid().layout();
        saveScreenPicture(xServer(), QStringLiteral("run-management-scrolled"));
    }

    void closeRunManagement()
    {
        ASSERT_NO_FATAL_FAILURE(clickUntil(runManagementTitle, QStringLiteral("Schließen"), toolButton, [&] {
            return xServer().windowsNamed(runManagementTitle).isEmpty();
        }));
    }
};

// Bridgmar ends while a run keyed in at a Velocor turns.  In run management, opened from the
// main window, the run's row shows the review that says so among its codes in "Fehler",
// which lies in sight beside ID and date; its protocol, printed through the print dialog,
// holds that review's line whole; and after the grid was widened and scrolled to the end,
// run management opens again at its first column.
TEST_F(RecordsAsSeen, ARunEndedWithBridgmarStandsOutInRunManagementAndOnItsProtocol)
{
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(startCommunicationAndWaitForItsStart());
    const std::vector<TVelocorWindow> velocors = velocorWindows(xServer());
    ASSERT_FALSE(velocors.empty());
    ASSERT_NO_FATAL_FAILURE(keyInARunAndStartIt(velocors.front()));
    saveScreenPicture(xServer(), QStringLiteral("run-started"));
    ASSERT_NO_FATAL_FAILURE(endBridgmar());

    ASSERT_NO_FATAL_FAILURE(openRunManagementAndSearch());
    saveScreenPicture(xServer(), QStringLiteral("run-management"));
    const TGridView found = grid();
    ASSERT_EQ(found.cells.size(), found.headers.size()) << "not one run: " << found.layout();
    EXPECT_TRUE(found.firstRowCell(QStringLiteral("Fehler"))
                    .value_or(TGridView::TPart{})
                    .text.split(QStringLiteral(", "))
                    .contains(interfaceEndedCode))
        << found.layout();
    for (const QString& column : {QStringLiteral("ID"), QStringLiteral("Datum"), QStringLiteral("Fehler")})
        EXPECT_TRUE(found.showsColumn(column)) << column.toStdString() << " out of sight: " << found.layout();

    const QTemporaryDir printed;
    const QString protocol = printed.filePath(QStringLiteral("protocol.pdf"));
    ASSERT_NO_FATAL_FAILURE(printTheProtocol(protocol));
    savePdfPicture(protocol, QStringLiteral("protocol"));
    EXPECT_TRUE(pdfText(protocol)
                    .normalized(QString::NormalizationForm_KC)
                    .simplified()
                    .contains(interfaceEndedReview))
        << pdfText(protocol).toStdString();

    ASSERT_NO_FATAL_FAILURE(widenAndScrollTheGrid());
    ASSERT_NO_FATAL_FAILURE(closeRunManagement());
    ASSERT_NO_FATAL_FAILURE(chooseMenuItem(QStringLiteral("Auswertung"),
                                           QStringLiteral("Zentrifugationsdaten"), runManagementTitle));
    TGridView reopened;
    ASSERT_TRUE(
        waitUntil(atMostEvery(300, [&] { return !(reopened = grid()).cells.empty(); }), effectMs, 100))
        << "no grid shows";
    saveScreenPicture(xServer(), QStringLiteral("run-management-reopened"));
    for (const QString& column : {QStringLiteral("ID"), QStringLiteral("Datum")})
        EXPECT_TRUE(reopened.showsColumn(column))
            << column.toStdString() << " out of sight: " << reopened.layout();
}

// An administrator adds a user with PC use in the user window and types no password: a box
// in front of the window, with the keyboard, names the initial password the user logs on
// with.
TEST_F(RecordsAsSeen, TheUserWindowNamesTheInitialPasswordOfANewUserInABoxInFront)
{
    const QString initial = installedSettings().initialUserPassword();
    ASSERT_FALSE(initial.isEmpty());
    startAndLogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(
        chooseMenuItem(QStringLiteral("Verwaltung"), QStringLiteral("Anwender"), userWindowTitle));
    ASSERT_NO_FATAL_FAILURE(clickUntil(userWindowTitle, QStringLiteral("Neu anlegen"), toolButton, [&] {
        return findShowing(userWindowTitle, QStringLiteral("Hinzufügen"), toolButton)
            .value_or(TAccessibleObject{})
            .enabled;
    }));
    ASSERT_NO_FATAL_FAILURE(
        typeIntoFieldBeside(userWindowTitle, QStringLiteral("Nachname"), QStringLiteral("Neumann")));
    ASSERT_NO_FATAL_FAILURE(
        typeIntoFieldBeside(userWindowTitle, QStringLiteral("Vorname"), QStringLiteral("Nina")));
    ASSERT_NO_FATAL_FAILURE(
        clickUntil(userWindowTitle, QStringLiteral("PC Bedienung"), QStringLiteral("page tab"), [&] {
            return findShowing(userWindowTitle, QStringLiteral("Identifikation")).has_value();
        }));
    const QString pcUse = QStringLiteral("PC Bedienung für Anwender aktivieren");
    ASSERT_NO_FATAL_FAILURE(clickUntil(userWindowTitle, pcUse, QStringLiteral("check box"), [&] {
        return fieldBeside(userWindowTitle, QStringLiteral("Identifikation"))
            .value_or(TAccessibleObject{})
            .enabled;
    }));
    ASSERT_NO_FATAL_FAILURE(
        typeIntoFieldBeside(userWindowTitle, QStringLiteral("Identifikation"), QStringLiteral("nneumann")));
    saveScreenPicture(xServer(), QStringLiteral("new-user"));

    // Once the user is added, the button takes no input; a box opens before that.
    ASSERT_NO_FATAL_FAILURE(clickUntil(userWindowTitle, QStringLiteral("Hinzufügen"), toolButton, [&] {
        return !xServer().windowsNamed(informationTitle).isEmpty() ||
               !findShowing(userWindowTitle, QStringLiteral("Hinzufügen"), toolButton)
                    .value_or(TAccessibleObject{})
                    .enabled;
    }));
    const QString box = windowWithin(informationTitle, effectMs);
    ASSERT_FALSE(box.isEmpty()) << "no box names the initial password";
    saveScreenPicture(xServer(), QStringLiteral("initial-password"));
    const QStringList stacked = stackingOrder();
    EXPECT_EQ(stacked.value(stacked.size() - 1), informationTitle) << stacked.join(u',').toStdString();
    EXPECT_GT(stacked.indexOf(informationTitle), stacked.indexOf(userWindowTitle));
    EXPECT_TRUE(keyboardComesTo(informationTitle))
        << "the keyboard is with " << keyboardWindow().toStdString();
    // The password is read, never written out: what the box says is shown without it.
    QString told = labels(showingIn(informationTitle)).join(u'\n');
    EXPECT_TRUE(told.split(u'\n').contains(initial)) << "the box names no initial password";
    told.replace(initial, QStringLiteral("<Anfangskennwort>"));
    EXPECT_TRUE(told.contains(QStringLiteral("\"nneumann\""))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Bei der ersten Anmeldung muss er dieses Kennwort ändern.")))
        << told.toStdString();
    ASSERT_TRUE(desktop.pressUntilGone(box, QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(clickUntil(userWindowTitle, QStringLiteral("Übernehmen"), toolButton,
                                       [&] { return xServer().windowsNamed(userWindowTitle).isEmpty(); }));
}

} // namespace
