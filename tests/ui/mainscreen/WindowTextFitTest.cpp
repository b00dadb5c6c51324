// Every window of the program, opened as a person opens it, shows its texts whole in the
// program's fonts: in each page, tab and mode that it has.  A picture of each goes to the
// build tree's pictures/ folder.
#include "tests/ui/mainscreen/MainScreenFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/StoredRuns.h"
#include "tests/support/TextFit.h"
#include "tests/support/WindowPictures.h"

#include "comm/FieldbusRunSteps.h"
#include "data/DatabaseHandlerClass.h"
#include "ui/evaluation/AccessHistoryWindow.h"
#include "ui/evaluation/CalendarSelectWindow.h"
#include "ui/evaluation/FindingsSelectorWindow.h"
#include "ui/evaluation/RunImportSelectorWindow.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/DeviceWindowManagerClass.h"
#include "ui/main/EnhCBox.h"
#include "ui/main/FieldbusStartProgressWindow.h"
#include "ui/main/NetworkStatusWindow.h"
#include "ui/main/ProgramFieldbusClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/RunProcessingWarningWindow.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/main/UserLogOffWindow.h"
#include "ui/main/WorkspaceWindow.h"
#include "ui/management/ConfigurationHandlerWindow.h"
#include "ui/management/InstrumentManagementWindow.h"
#include "ui/management/ProductManagementWindow.h"
#include "ui/management/ResultCodeManagementWindow.h"
#include "ui/management/SearchDeviceWindow.h"
#include "ui/management/UserManagementWindow.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Helpers are static so that answer lambdas can call them without capturing the fixture. walk
// checks the present state and then recurses into page containers. The editor helpers queue their
// dialog answer before they trigger the command that opens the modal window.
class WindowTextFit : public TMainScreenFixture
{
protected:
    // The window's texts fit in its present state, named after the window and `state`.
    static void expectFits(QWidget& shown, const QString& state)
    {
        // Pending layout and paint events run first, so that a page switch or text change made
        // just before is measured in its new geometry and not the old one.
        QCoreApplication::processEvents();
        // The name is used both for the failure message and for the picture file, so each walked
        // state needs a distinct name, for example "WndWorkspace-workspace".
        const QString name = shown.objectName() + u'-' + state;
        const QStringList cut = textsThatDoNotFit(shown);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
        saveWindowPicture(shown, name);
    }

    // The window in its present state, then in every page of its tab widgets and page stacks.
    static void walk(QWidget& shown, const QString& state)
    {
        expectFits(shown, state);
        walkPages(shown, shown, state);
    }

    static void showAndWalk(QWidget& shown, const QString& state)
    {
        shown.show();
        walk(shown, state);
    }

    // Each container of `scope` that no other container of it holds, page by page.
    static void walkPages(QWidget& shown, QWidget& scope, const QString& state)
    {
        // findChildren returns every descendant, not only direct children. Only containers whose
        // nearest container-or-scope ancestor is `scope` are taken here. Deeper ones are reached
        // by the recursive call with the page as scope, so none is walked twice. Containers hidden
        // relative to the window are skipped.
        for (QWidget* container : scope.findChildren<QWidget*>()) {
            if (!isPageContainer(*container) || containerAbove(*container, scope) != &scope ||
                !container->isVisibleTo(&shown))
                continue;
            auto* tabs = qobject_cast<QTabWidget*>(container);
            // The static_cast holds because isPageContainer accepted the widget and it is not a
            // tab widget, so it can only be a QStackedWidget.
            auto* stack = tabs ? nullptr : static_cast<QStackedWidget*>(container);
            const int count = tabs ? tabs->count() : stack->count();
            // The current page is kept and restored after the loop, so that sibling containers and
            // later states are seen as the window had them.
            const int kept = tabs ? tabs->currentIndex() : stack->currentIndex();
            for (int page = 0; page < count; ++page) {
                if (tabs)
                    tabs->setCurrentIndex(page);
                else
                    stack->setCurrentIndex(page);
                QWidget& shownPage = tabs ? *tabs->widget(page) : *stack->widget(page);
                // With state "list", a container named "PCtrl" and page 2, the result is
                // "list-PCtrl2". Nested pages append further parts to that.
                const QString pageState = state + u'-' + container->objectName() + QString::number(page);
                expectFits(shown, pageState);
                // Containers inside this page are walked once for each page of the outer
                // container, since each outer page can show them differently.
                walkPages(shown, shownPage, pageState);
            }
            if (tabs)
                tabs->setCurrentIndex(kept);
            else
                stack->setCurrentIndex(kept);
        }
    }

    // Tab widgets and the windows' own page stacks, not the stacks inside Qt's widgets.
    static bool isPageContainer(const QWidget& widget)
    {
        if (qobject_cast<const QTabWidget*>(&widget))
            return true;
        // A QTabWidget holds its own QStackedWidget. Rejecting stacks whose parent is a tab widget
        // keeps the tab's pages from being walked a second time. Names starting with "qt_" mark
        // the stacks inside Qt's own widgets.
        return qobject_cast<const QStackedWidget*>(&widget) && !widget.objectName().startsWith(QLatin1String("qt_")) &&
               !qobject_cast<const QTabWidget*>(widget.parentWidget());
    }

    static const QWidget* containerAbove(const QWidget& widget, const QWidget& scope)
    {
        // Every candidate is a descendant of `scope`, so the climb reaches `scope` at the latest,
        // unless a page container sits in between; that container is returned instead.
        for (const QWidget* above = widget.parentWidget(); above; above = above->parentWidget()) {
            if (above == &scope || isPageContainer(*above))
                return above;
        }
        return nullptr;
    }

    // Each row of an editor's record grid, chosen as a click would, with the window walked.
    static void walkRows(QWidget& shown, QTableWidget& grid, const QString& state)
    {
        for (int row = 0; row < grid.rowCount(); ++row) {
            // Rows without text in the first cell hold no record and are not clicked.
            if (grid.item(row, 0) == nullptr || grid.item(row, 0)->text().isEmpty())
                continue;
            const QModelIndex cell = grid.model()->index(row, 0);
            // The cell is scrolled into view first; otherwise visualRect could lie outside the
            // viewport and the click would select nothing.
            grid.scrollTo(cell);
            // A real click at the cell's centre runs the window's own selection handling, just as
            // a person's choice would.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
            walk(shown, state + QStringLiteral("-row") + QString::number(row));
        }
    }

    // The password dialog's present mode is walked before the person types.
    void answerLogOnWalked(const QString& name, const QString& password, const QString& state)
    {
        // The lambda copies its arguments because it runs later, from inside the modal dialog's
        // show, after this function has returned.
        dialogs.answer([=](QDialog& dialog) {
            walk(dialog, state);
            auto& shown = static_cast<TWndPassword&>(dialog);
            shown.EdUserName->setText(name);
            shown.EdPassword->setText(password);
            shown.BtnOk->click();
        });
    }

    void logOnAdministratorWalked()
    {
        // Answers are taken in the order dialogs appear. The first answers the log-on with the
        // initial password; the second answers the password-change request that follows it.
        answerLogOnWalked(QStringLiteral("Administrator"), initialAdministratorPassword(), QStringLiteral("logOn"));
        dialogs.answer([this](QDialog& dialog) {
            walk(dialog, QStringLiteral("passwordChange"));
            auto& shown = static_cast<TWndPassword&>(dialog);
            shown.EdPassword->setText(initialAdministratorPassword());
            shown.EdNewPassword->setText(newPassword);
            shown.EdPasswordRepeat->setText(newPassword);
            shown.BtnOk->click();
        });
        // Both answers are queued before the click, because the modal dialogs take them from
        // within their own show.
        window->FmLogOnUserClick();
        ASSERT_TRUE(UserManager->isUserLoggedOn());
    }

    // An editor window: its empty state, each record, and a new record being made;
    // `modes` walks what a new record can become.
    template <class TWindow>
    void walkEditor(const char* command, QTableWidget* TWindow::*grid, QPushButton* TWindow::*newRecord,
                    QPushButton* TWindow::*cancel, const std::function<void(TWindow&)>& modes = {})
    {
        // Inside the dialog, the list, each record and a new record are walked, then `modes` runs.
        // A Yes is queued for any message box the cancel asks before the cancel is pressed.
        dialogs.answer([=, this](QDialog& dialog) {
            // dynamic_cast on a reference throws std::bad_cast if some other window was shown, so
            // a wrong window fails the test instead of being walked as the wrong type.
            auto& shown = dynamic_cast<TWindow&>(dialog);
            walk(shown, QStringLiteral("list"));
            walkRows(shown, *(shown.*grid), QStringLiteral("record"));
            (shown.*newRecord)->click();
            walk(shown, QStringLiteral("new"));
            if (modes)
                modes(shown);
            boxes.answer(TMessageAnswer::Yes);
            (shown.*cancel)->click();
        });
        window->command(QLatin1String(command))->trigger();
        // The dialog's name follows from the command: "FmUserManagement" becomes
        // "WndUserManagement".
        EXPECT_TRUE(dialogs.shown.contains(QString(command).replace(QStringLiteral("Fm"), QStringLiteral("Wnd"))))
            << command;
    }

    qint64 storeRunWithBags()
    {
        std::unique_ptr<TResultTable> first;
        // The smallest existing IDs of instrument, product and user give the stored run valid
        // references without knowing which rows the boot made.
        EXPECT_TRUE(DatabaseHandler->executeQuery(
            QStringLiteral("SELECT (SELECT MIN([ID]) FROM [INSTRUMENTS]) AS I, (SELECT MIN([ID]) FROM [PRODUCTS]) AS P, "
                           "(SELECT MIN([ID]) FROM [USERS]) AS U"),
            {}, first));
        // Two bags, two errors and three reviews give the run windows content in each of their
        // lists to measure.
        return storeRun(*DatabaseHandler, {.instrument = first->fieldAsInteger(u"I"),
                                           .product = first->fieldAsInteger(u"P"),
                                           .processStart = clock.now() - 0.1,
                                           .loadUser = first->fieldAsInteger(u"U"),
                                           .bags = {{QStringLiteral("4122334455667788")}, {QStringLiteral("=W1234 26 123456 00")}},
                                           .errors = {1, 2},
                                           .reviews = {1, 2, 3}});
    }
};

// The forms ask for "Tahoma", whose widths their pixel geometry was laid out for; Debian's
// own choice for it, DejaVu Sans, is about 15% wider.
TEST(FormFont, HasTahomasWidths)
{
    // The failure message names the family actually resolved, so a substituted font shows in the
    // output.
    EXPECT_LE(QFontMetrics(formFont()).horizontalAdvance(QStringLiteral("Maximalzahl gescheiterter Anmeldeversuche")),
              216)
        << QFontInfo(formFont()).family().toStdString();
}

TEST_F(WindowTextFit, TheMainWindowAndTheWindowsOfItsCommands)
{
    // The main window is walked logged off and again logged on, because the two states show
    // different commands.
    bootWithoutLogOn();
    walk(*window, QStringLiteral("loggedOff"));
    logOnAdministratorWalked();
    walk(*window, QStringLiteral("loggedOn"));

    walkEditor<TWndUserManagement>("FmUserManagement", &TWndUserManagement::HGUserList,
                                   &TWndUserManagement::BtnUserNew, &TWndUserManagement::BtnCancelOperation);
    // A new product's set values, for each centrifuge model.
    walkEditor<TWndProductManagement>("FmProductManagement", &TWndProductManagement::HGProductList,
                                      &TWndProductManagement::BtnProductNew, &TWndProductManagement::BtnCancelOperation,
                                      [](TWndProductManagement& shown) {
                                          // setCurrentIndex does not emit activated, which Qt
                                          // emits only for a user's choice. The signal is emitted
                                          // by hand so the window fills in that model's set
                                          // values.
                                          for (int model = 0; model < shown.CbCentrifuge->count(); ++model) {
                                              shown.CbCentrifuge->setCurrentIndex(model);
                                              emit shown.CbCentrifuge->activated(model);
                                              walk(shown, QStringLiteral("new-model%1").arg(model));
                                          }
                                      });
    walkEditor<TWndInstrumentManagement>("FmInstrumentManagement", &TWndInstrumentManagement::HgInstrumentList,
                                         &TWndInstrumentManagement::BtnNew,
                                         &TWndInstrumentManagement::BtnCancelOperation);

    // The result codes, in each of their tabs.
    dialogs.answer([](QDialog& dialog) {
        auto& shown = dynamic_cast<TWndResultCodeManagement&>(dialog);
        walk(shown, QStringLiteral("list"));
        // Each tab is made current before its grids are walked, so that their rows are visible and
        // can be clicked.
        for (int tab = 0; tab < shown.PCtrlResultCodes->count(); ++tab) {
            shown.PCtrlResultCodes->setCurrentIndex(tab);
            for (QTableWidget* grid : shown.PCtrlResultCodes->widget(tab)->findChildren<QTableWidget*>())
                walkRows(shown, *grid, QStringLiteral("tab%1-record").arg(tab));
        }
        shown.BtnResultNew->click();
        walk(shown, QStringLiteral("new"));
        shown.BtnCancelOperation->click();
    });
    window->command(QStringLiteral("FmResultCodeManagement"))->trigger();

    dialogs.answer([](QDialog& dialog) {
        walk(dialog, QStringLiteral("configuration"));
        static_cast<TWndConfigurationHandler&>(dialog).BtnCfgCancel->click();
    });
    window->FmConfigurationClick();

    dialogs.answer([](QDialog& dialog) {
        walk(dialog, QStringLiteral("workspace"));
        static_cast<TWndWorkspace&>(dialog).BtnCloseWindow->click();
    });
    window->FmWorkspaceClick();

    dialogs.answer([](QDialog& dialog) { walk(dialog, QStringLiteral("information")); });
    window->FmProgramInfoClick();

    dialogs.answer([](QDialog& dialog) {
        auto& history = dynamic_cast<TWndAccessHistory&>(dialog);
        // The search runs first so that the history list has rows to measure.
        history.BtnExecuteSearch->click();
        walk(history, QStringLiteral("accessHistory"));
        history.BtnCloseWindow->click();
    });
    window->command(QStringLiteral("FmLogOnHistory"))->trigger();

    EXPECT_EQ(dialogs.shown, QStringList({"WndPassword", "WndPassword", "WndUserManagement", "WndProductManagement",
                                          "WndInstrumentManagement", "WndResultCodeManagement",
                                          "WndConfigurationHandler", "WndWorkspace", "WndInformation",
                                          "WndAccessHistory"}));
}

TEST_F(WindowTextFit, RunManagementWithItsRunAndFindingsWindows)
{
    bootWithoutLogOn();
    logOnAdministrator();
    storeRunWithBags();
    dialogs.answer([this](QDialog& dialog) {
        auto& runs = dynamic_cast<TWndRunManagement&>(dialog);
        // Both tabs' searches are run before returning to the first tab, so the walk sees both
        // lists filled.
        runs.BtnExecuteSearch1->click();
        runs.PCtrlDatabaseTable->setCurrentIndex(1);
        runs.BtnExecuteSearch2->click();
        runs.PCtrlDatabaseTable->setCurrentIndex(0);
        walk(runs, QStringLiteral("runs"));
        const QModelIndex firstRun = runs.HGRunDataList->model()->index(0, 0);
        QTest::mouseClick(runs.HGRunDataList->viewport(), Qt::LeftButton, {},
                          runs.HGRunDataList->visualRect(firstRun).center());
        // This answer is queued for the run-information dialog that BtnShowProblems opens below.
        // The click on the row only selects the run.
        dialogs.answer([](QDialog& information) {
            walk(information, QStringLiteral("runInformation"));
            information.accept();
        });
        runs.BtnShowProblems->click();
        dialogs.answer([](QDialog& findings) {
            walk(findings, QStringLiteral("findings"));
            findings.reject();
        });
        // BtnAddResultCode opens the findings selector, which takes the answer queued just above.
        runs.BtnAddResultCode->click();
        runs.BtnCloseWindow->click();
    });
    window->command(QStringLiteral("FmEvaluateRunData"))->trigger();
    EXPECT_EQ(dialogs.shown, QStringList({"WndRunManagement", "WndRunInformation", "WndFindingsSelector"}));
}

TEST_F(WindowTextFit, TheDeviceWindowsOfBothRoads)
{
    // The window is shown and communication started, because the device panels exist only while
    // the program communicates.
    showAndBoot();
    logOnAdministrator();
    window->command(QStringLiteral("FmComStart"))->trigger();
    ASSERT_TRUE(window->isCommunicating());
    window->TbOpenDevicePanelClick();
    walk(*window, QStringLiteral("panels"));
    walk(window->networkStatusWindow(), QStringLiteral("networkStatus"));
    TEnhComboBox& selection = *window->deviceSelection();
    for (int device = 0; device < selection.count(); ++device) {
        selection.setCurrentIndex(device);
        // The change handler is called by hand, since setCurrentIndex alone does not run it.
        window->CbDeviceSelectChange();
        window->TbOpenDetailedWindowClick();
        walk(*window, QStringLiteral("detail%1").arg(device));
    }
    // The bag window of the first Velocor, in the steps that show its bag list or its
    // result lists.
    tZentrifugendaten& velocor = ProgramFieldbus->communication().fieldbusDeviceList().front();
    TWndBeutelInput& bags = window->deviceWindowManager().links().bagInput;
    // The bag window is initialised again for each step, as the step decides whether it shows its
    // bag list or its result lists.
    for (const qint32 step : {CycleStep::bags, CycleStep::runResult, CycleStep::bagResult}) {
        velocor.cycleStep = step;
        bags.Fenster_initialisieren(velocor);
        bags.show();
        walk(bags, QStringLiteral("bagInput%1").arg(step));
    }
    bags.hide();
    // The step is set back and a Yes is queued for the stop's question; the stop then runs inside
    // whilePolling.
    velocor.cycleStep = CycleStep::loadingUser;
    boxes.answer(TMessageAnswer::Yes);
    whilePolling([this] { window->FmComStopClick(); });
}

// The small windows that the program's roads open on their own, in each of their faces.
TEST_F(WindowTextFit, TheProgramsMessagesAndProgressWindows)
{
    bootWithoutLogOn();
    TWndFieldbusStart& start = window->fieldbusStartWindow();
    start.Fortschrittsanzeige_einrichten(QStringLiteral("Kommunikationsstart"),
                                         QStringLiteral("Verbindung zum Feldbusinterface wird aufgebaut"));
    showAndWalk(start, QStringLiteral("fieldbusStart"));
    start.ComPortSuche_einrichten(QStringLiteral("Suche nach dem Feldbusinterface"),
                                  QStringLiteral("Suche an COM %1"), QStringLiteral("Suche abbrechen"));
    walk(start, QStringLiteral("portSearch"));
    start.ComPortSuche_abschliessen(QStringLiteral("Interface gefunden an COM %1"), 3,
                                    QStringLiteral("Fenster schließen"));
    walk(start, QStringLiteral("portFound"));
    start.hide();

    TWndUserLogOff& logOff = window->userLogOffWindow();
    logOff.updateWindow(15);
    showAndWalk(logOff, QStringLiteral("logOff"));
    logOff.hide();

    TWndRunProcessingWarning warning;
    warning.setWarningMessage(QStringLiteral("Fehler bei der Speicherung von Laufdaten!"));
    showAndWalk(warning, QStringLiteral("runProcessingWarning"));

    TWndTextMessage text;
    showAndWalk(text, QStringLiteral("textMessage"));

    {
        // The end waits for its own log-off alone, then for several entries.
        const THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        // The call returns false because the lock refuses the write; the entry stays kept, which
        // the end-wait windows then report.
        EXPECT_FALSE(AccessHistoryManager->logAccessEvent(aeLogOffAtProgramEnd, 0, 1));
        TWndProgramEndWait ownLogOff(1);
        showAndWalk(ownLogOff, QStringLiteral("programEndWait"));
        // A second kept entry, for a failed log-on, makes the next window show its several-entries
        // text.
        EXPECT_FALSE(AccessHistoryManager->logAccessEventForName(QStringLiteral("x"), aeLogOnFailed, 40206));
        TWndProgramEndWait severalEntries(0);
        showAndWalk(severalEntries, QStringLiteral("programEndWaitSeveral"));
        // The kept entries are let go of inside the block, while the lock is still held, before
        // any later step of the test.
        AccessHistoryManager->letGoOfKeptEntries();
    }

    TWndBarcode barcodes;
    showAndWalk(barcodes, QStringLiteral("barcodes"));

    TWndCalendarSelect calendar;
    showAndWalk(calendar, QStringLiteral("calendar"));

    TWndRunImportSelector import;
    showAndWalk(import, QStringLiteral("runImport"));

    TWndSearchDevice search(ProgramFieldbus->telegramLayer(), ProgramFieldbus->communication());
    showAndWalk(search, QStringLiteral("deviceSearch"));

    for (const PasswordDialogMode mode :
         {PasswordDialogMode::logOnRetry, PasswordDialogMode::centrifugeRelease, PasswordDialogMode::findingsRelease}) {
        // Each mode's answer is queued before the dialog opens, and each picture is named after
        // the mode's number.
        dialogs.answer([mode](QDialog& dialog) { walk(dialog, QStringLiteral("password%1").arg(int(mode))); });
        window->passwordWindow().ShowPasswordDialog(mode);
    }
}

} // namespace
