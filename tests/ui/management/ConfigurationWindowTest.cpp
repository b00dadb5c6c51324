/*
 * Drives the configuration window over the installed program through the fixture. The tests cover
 * page switching and help, rights, applying and cancelling with file and memory comparisons,
 * failed entry checks, write failures, dependent widgets, error lists, port search, bag checks,
 * special barcodes and export columns. Edits go into the window's working copy. Accepting checks
 * the entries, saves the file, applies the configuration and releases the working copy, while
 * cancelling discards it. Message boxes, file dialogs and modal dialogs are scripted and recorded
 * by the fixture, so the tests read what was shown from boxes, files and dialogs.
 */
#include "comm/FieldbusPortSearchClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "tests/support/ScriptedBus.h"
#include "tests/ui/management/ConfigurationWindowFixture.h"
#include "ui/evaluation/RegularExpressionsClass.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLabel>

namespace {

QString goldenFile(const char* name)
{
    // Golden files are looked up in the source tree through the build's QUORLANE_SOURCE_DIR, not
    // next to the test binary.
    return QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/") + QLatin1String(name);
}

// The face of the progress window that the search uses, kept as lines.
class TRecordingSearchFace final : public TFieldbusPortSearchProgress
{
public:
    void ComPortSuche_einrichten(const QString& heading, const QString&, const QString&) override
    {
        // Only the heading is recorded; the other two texts passed at setup are ignored.
        lines << heading;
    }
    void ComPortSuche_aktualisieren(const QString& infoFormat, int portNumber) override
    {
        // Each progress step is recorded with its port number filled into the format.
        lines << infoFormat.arg(portNumber);
    }
    void ComPortSuche_abschliessen(const QString& text, int number, const QString&) override
    {
        // A number of 0 leaves the closing text as it is. Otherwise the number fills its
        // placeholder, as in "Interface gefunden an COM 2".
        lines << (number ? text.arg(number) : text);
    }
    // The search is never stopped from here, so it runs through every port it is given.
    bool isSearchStopped() const override { return false; }
    void show() override {}
    void hide() override {}

    QStringList lines;
};

} // namespace

using ConfigurationWindow = TConfigurationWindowFixture;

TEST_F(ConfigurationWindow, EveryNodeShowsItsPageAndHeader)
{
    // Before any node is chosen, the header asks for a category and help opens at the system
    // topic.
    open();
    EXPECT_EQ(window->PanCfgDetailHeader->text(), "Bitte eine Kategorie auswählen");
    window->BtnCfgHilfe->click();
    ASSERT_EQ(helpPages.size(), 1);
    EXPECT_EQ(helpPages[0].fragment(), "QXConfigSystem");
    EXPECT_TRUE(helpPages[0].toLocalFile().endsWith("Help/Quorlane.DE.html"));

    const char* pictures[] = {
        "System",         "Allgemein",        "Anmeldung",        "Zentrifuge",     "ZentrifugeAnmeldung",
        "Prozessablauf",  "Barcodes",         "BarcodesAnwender", "BarcodesProben", "Sonderbarcodes",
        "Fehlerhandling", "Datenspeicherung", "Laufprotokoll",    "Exportdatei"};
    // QTreeWidgetItemIterator visits the items in pre-order, so advancing it node times reaches
    // the item that selectedNode numbers as node.
    for (int node = 0; node < configurationNodeCount; ++node) {
        SCOPED_TRACE(node);
        QTreeWidgetItemIterator item(window->TvCfgDetailSelect);
        for (int index = 0; index < node; ++index)
            ++item;
        window->TvCfgDetailSelect->setCurrentItem(*item);
        EXPECT_EQ(window->selectedNode(), node);
        // A node's page is looked up through TConfigurationTree::nodes(), so the shown widget is
        // compared with the page the tree assigns to that node.
        EXPECT_EQ(window->PanCfgPages->currentWidget(),
                  window->pages[std::size_t(TConfigurationTree::nodes()[node].page)]);
        EXPECT_TRUE(window->PanCfgPages->currentWidget()->isEnabled())
            << "the administrator holds every right";
        // Picture names carry the node as two zero-padded digits. Node 3, for example, becomes
        // "Konfiguration_03_Zentrifuge".
        savePicture(QStringLiteral("Konfiguration_%1_%2").arg(node, 2, 10, QChar(u'0')).arg(pictures[node]));
    }
    // After the loop the last node, the export file page, is current, and help follows it to its
    // own topic.
    EXPECT_EQ(window->PanCfgDetailHeader->text(), "Datenspeicherung / Exportdatei");
    window->BtnCfgHilfe->click();
    EXPECT_EQ(helpPages.last().fragment(), "QXConfigFileExport");
}

// The tree makes its first node the current one when it takes the keyboard, as it does when
// the window opens: that chooses no category.  A later opening shows the category chosen
// last.
TEST_F(ConfigurationWindow, TheFirstOpeningChoosesNoCategoryAndLaterOnesKeepTheLastChosen)
{
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Focusing the tree makes its first item current without choosing it. The header keeps its
    // prompt and the default page stays shown.
    window->TvCfgDetailSelect->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(window->TvCfgDetailSelect->hasFocus());
    EXPECT_EQ(window->PanCfgDetailHeader->text(), "Bitte eine Kategorie auswählen");
    EXPECT_EQ(window->PanCfgPages->currentWidget()->objectName(), "PanCfgDefault");
    savePicture(QStringLiteral("Konfiguration_erste_Oeffnung"));

    // Down goes from the current node to the next one, which is chosen.
    QTest::keyClick(window->TvCfgDetailSelect, Qt::Key_Down);
    EXPECT_EQ(window->PanCfgDetailHeader->text(), "System / Allgemein");
    // Cancelling hides the window, but the tree keeps the node chosen last, which the second
    // opening shows again.
    window->BtnCfgCancel->click();
    ASSERT_FALSE(window->isVisible());

    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->TvCfgDetailSelect->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(window->PanCfgDetailHeader->text(), "System / Allgemein");
    EXPECT_EQ(window->PanCfgPages->currentWidget()->objectName(), "PanCfgSystemGeneral");
    EXPECT_EQ(window->selectedNode(), 1);
}

// The process page shows the run's flow that the build draws, whole and beside (below)
// the options, covering none of them.
TEST_F(ConfigurationWindow, TheProcessPageShowsTheProcessFlowPicture)
{
    open();
    QTreeWidgetItemIterator item(window->TvCfgDetailSelect);
    // The node is found by its caption, not by its index, and the loop stops at the end of the
    // tree if the caption is absent.
    while (*item && (*item)->text(0) != "Prozessablauf")
        ++item;
    ASSERT_TRUE(*item);
    window->TvCfgDetailSelect->setCurrentItem(*item);
    QWidget* page = window->PanCfgPages->currentWidget();
    ASSERT_EQ(page->objectName(), "PanCfgDeviceProcess");

    const QImage drawn(programFolder() + QStringLiteral("Pictures/ProcessFlow.png"));
    ASSERT_FALSE(drawn.isNull()) << "the build drew no picture";
    QLabel* shown = nullptr;
    // The last label holding a pixmap is taken as the picture.
    for (QLabel* label : page->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            shown = label;
    ASSERT_NE(shown, nullptr) << "no picture on the page";
    EXPECT_TRUE(shown->isVisible());
    // Both images are converted to one format, so the comparison is by pixels and not by how the
    // images are stored.
    EXPECT_EQ(shown->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The picture must lie inside the page, at its full size, and no direct child of the page may
    // overlap it.
    EXPECT_TRUE(QRect(QPoint(), page->size()).contains(shown->geometry()));
    EXPECT_EQ(shown->size(), drawn.size()) << "the picture is not shown whole";
    for (QWidget* option : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (option != shown) {
            EXPECT_FALSE(option->geometry().intersects(shown->geometry()))
                << option->objectName().toStdString();
        }
    }
    savePicture(QStringLiteral("Prozessablauf"));
}

TEST_F(ConfigurationWindow, WithoutRightsNothingCanBeChanged)
{
    // Logging off removes every right. Every page from index 1 on must then be disabled; page 0 is
    // not checked.
    UserManager->logOffUser();
    open();
    for (int page = 1; page < configurationPageCount; ++page)
        EXPECT_FALSE(window->pages[page]->isEnabled()) << page;
}

TEST_F(ConfigurationWindow, AMissingHelpFileIsReported)
{
    // With the help file gone, the help button opens no page and shows one error box naming the
    // missing file.
    ASSERT_TRUE(QFile::remove(programFolder() + QStringLiteral("Help/Quorlane.DE.html")));
    open();
    window->BtnCfgHilfe->click();
    EXPECT_TRUE(helpPages.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Die Datei mit der Online-Hilfe wurde nicht gefunden.\r\n"
                                               "Die Hilfe steht nicht zur Verfügung!\r\n\r\nDatei: "));
}

// Changes on several pages, applied: the file is compared with its golden copy (the data
// folder, which differs per run, stands as <data>).
TEST_F(ConfigurationWindow, ApplyingWritesTheEditedConfiguration)
{
    open();
    // General page: the third port, the shift change and own separators.
    EXPECT_EQ(window->DdOptPort->itemText(0), "<unbekannt>");
    // Item 0 "<unbekannt>" stands for no port and is stored as -1, distinct from the first port.
    // Choosing index 3 then makes item 0 "COM 1" and shows "COM 3", which is stored as activePort
    // 2 after applying (port number minus one).
    window->workingCopy()->systemConfig.activePort = 5;
    choose(window->DdOptPort, 0);
    EXPECT_EQ(window->workingCopy()->systemConfig.activePort, -1) << "no port is not the first port";
    choose(window->DdOptPort, 3);
    EXPECT_EQ(window->DdOptPort->itemText(0), "COM 1");
    EXPECT_EQ(window->DdOptPort->currentText(), "COM 3");
    window->DtSchichtende->setTime(QTime(6, 30));
    check(window->CbCfgWindowChar, false);
    type(window->EdCfgDezimalChar, QStringLiteral("."));
    // Log-on page: the highest preset.
    window->QuickSetClick(4);
    // Process and error pages.
    check(window->CbRequestLoadingUser, true);
    check(window->CbRequestUnloadingUser, true);
    check(window->CbRequestStatusInfo, true);
    check(window->CbCfgAblaufLockAktiv, true);
    // Device item 4 is shown as "E-05" and stored as 5, while legacy item 29 is stored as 29, as
    // the assertions after applying expect.
    window->CbCfgDeviceLock->item(4)->setCheckState(Qt::Checked);
    window->CbCfgLegacyLock->item(29)->setCheckState(Qt::Checked);
    window->CbCfgAblaufLock->item(2)->setCheckState(Qt::Checked);
    // Barcodes: the length check and a special code's text.
    window->RbBclBags[3]->click();
    type(window->EdBclBagsCharCount, QStringLiteral("5,10-12"));
    window->HGBclSonderCode->item(0, 1)->setText(QStringLiteral("Ende der Eingabe"));
    // Files: run protocols on, two export columns.
    window->selectNode(13);
    check(window->CbCfgLaufDateiEnable, true);
    // The run-log folder lies in the per-run data folder, which the comparison below replaces with
    // "<data>/".
    window->chooseRunLogFolder(dataFolder() + QStringLiteral("Protokolle"));
    check(window->CbCfgExportEnable, true);
    choose(window->DdCfgExportFeld, 0);
    type(window->EdCfgExportHeader, QStringLiteral("Probe"));
    window->BtnCfgExportAdd->click();
    choose(window->DdCfgExportFeld, 7);
    type(window->EdCfgExportHeader, QStringLiteral("Status"));
    window->BtnCfgExportAdd->click();
    // Adding field 7 opens the extra-text panel prefilled with PASS, the default that
    // TExportColumns sets.
    EXPECT_TRUE(window->PanCfgExportAdd->isVisible());
    EXPECT_EQ(window->EdCfgExportAdd1->text(), "PASS");
    window->BtnCfgExportAddClose->click();
    // Unticking a column keeps it in the list but inactive.
    window->CbCfgExportContent->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(boxes.shown.empty()) << shownTexts().join('\n').toStdString();

    window->BtnCfgAccept->click();
    ASSERT_TRUE(boxes.shown.empty()) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    // A successful apply releases the working copy, so nothing of it outlives the window.
    EXPECT_EQ(window->workingCopy(), nullptr);

    const TProgramConfiguration& applied = ConfigurationHandler->getConfiguration();
    EXPECT_EQ(applied.userAccessConfig.minPasswordLength, 12);
    EXPECT_EQ(applied.userAccessConfig.passwordValidMonths, 1);
    EXPECT_EQ(applied.userAccessConfig.maxFailedLogOn, 3);
    EXPECT_EQ(applied.getAutoLogOffDelayMinutes(), 5);
    EXPECT_EQ(applied.flowControlConfig.lockEventsForDevice, QList<std::int32_t>{5});
    EXPECT_EQ(applied.flowControlConfig.lockEventsForLegacy, QList<std::int32_t>{29});
    EXPECT_EQ(applied.systemConfig.activePort, 2);
    EXPECT_TRUE(UserManager->isAutoLogOffArmed()) << "automatic log-off was switched on";

    QByteArray written = readFile(configFile());
    // dataFolder ends in a separator, so its replacement keeps one and the file matches the golden
    // copy on any run.
    written.replace(dataFolder().toUtf8(), "<data>/");
    EXPECT_EQ(written, readFile(goldenFile("ConfigurationWindow.config")));
}

TEST_F(ConfigurationWindow, CancellingChangesNothingInMemoryOrOnDisk)
{
    // Both the file on disk and the in-memory configuration, serialised by bytesOf, are captured
    // so that both can be compared after cancelling.
    const QByteArray fileBefore = readFile(configFile());
    const QByteArray memoryBefore = bytesOf(ConfigurationHandler->getConfiguration());
    open();
    window->QuickSetClick(4);
    choose(window->DdOptPort, 2);
    // The scripted Yes answers the confirmation that the list reset asks for.
    boxes.answer(TMessageAnswer::Yes);
    window->PmListeReset->trigger();
    choose(window->DdCfgExportFeld, 16);
    type(window->EdCfgExportHeader, QStringLiteral("Start"));
    window->BtnCfgExportAdd->click();
    // The scripted file dialog supplies the bag file to the directory button, which marks the
    // schedule as set up in the working copy.
    files.answer(dir.filePath(QStringLiteral("bags.csv")));
    window->RbBclBags[0]->click();
    window->BtnBclBagsDirClick();
    EXPECT_TRUE(window->workingCopy()->barcodeConfig.bagScheduleSetUp);

    window->BtnCfgCancel->click();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(configFile()), fileBefore);
    EXPECT_EQ(bytesOf(ConfigurationHandler->getConfiguration()), memoryBefore);

    // The port box keeps what the reset showed; the pages start again from the configuration.
    open();
    EXPECT_EQ(window->DdOptPort->itemText(0), "<unbekannt>");
    // The password length is back to the configuration's value; the preset chosen before
    // cancelling is gone.
    EXPECT_EQ(window->CbCfgSystemPswLength->currentText(), "8");
    EXPECT_EQ(window->CbCfgExportContent->count(), 0);
}

TEST_F(ConfigurationWindow, AFailedEntryCheckKeepsTheWindowOpenOnItsPage)
{
    const QByteArray fileBefore = readFile(configFile());
    open();
    check(window->CbCfgLaufDateiEnable, true);
    // Both names are wrong, but only the run-log message is shown, because the run-log check fails
    // first. The window then selects node 12 with its page and header.
    type(window->EdCfgLaufDateiName, QStringLiteral(R"("Lauf.QXP)"));
    check(window->CbCfgExportEnable, true);
    type(window->EdCfgExportDatei, QStringLiteral("a:b"));
    window->BtnCfgAccept->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Bei der Überprüfung des Dateinamens für die Laufprotokolle"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selectedNode(), 12);
    EXPECT_EQ(window->PanCfgPages->currentWidget(),
              window->pages[std::size_t(TConfigurationPage::RunLogFile)]);
    EXPECT_EQ(window->PanCfgDetailHeader->text(), "Datenspeicherung / Laufprotokoll");
    // The ticked run-log box has not reached the working copy after the failed check.
    EXPECT_FALSE(window->workingCopy()->runLogFileConfig.createFile);
    EXPECT_EQ(readFile(configFile()), fileBefore);
}

TEST_F(ConfigurationWindow, AConfigurationFileThatCannotBeWrittenChangesNothing)
{
    const QByteArray memoryBefore = bytesOf(ConfigurationHandler->getConfiguration());
    // A folder in place of the configuration file makes the save fail. The configuration in memory
    // must stay as it was, and automatic log-off must not be armed.
    ASSERT_TRUE(QFile::remove(configFile()));
    ASSERT_TRUE(QDir().mkdir(configFile()));
    open();
    window->QuickSetClick(3);
    window->BtnCfgAccept->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Die Konfiguration konnte nicht gespeichert werden."));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(bytesOf(ConfigurationHandler->getConfiguration()), memoryBefore);
    EXPECT_FALSE(UserManager->isAutoLogOffArmed());
}

// The configuration is saved, but the registry refuses the language: the person is told so,
// not that the new language takes effect after a restart.
TEST_F(ConfigurationWindow, ALanguageTheRegistryRefusesIsReported)
{
    open();
    // One minus the index picks the other of two languages, so the choice is a change.
    choose(window->DdOptSprache, 1 - RegistryHandler->getSelectedLanguageIndex());
    const QString registryFolder = QFileInfo(registryFile()).absolutePath();
    // The registry folder is replaced by a plain file kept open, so writing the language fails
    // while the configuration file can still be saved. The dialog is therefore still accepted.
    ASSERT_TRUE(QDir(registryFolder).removeRecursively());
    QFile blocker(registryFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    window->BtnCfgAccept->click();
    ASSERT_EQ(boxes.shown.size(), 1u) << shownTexts().join('\n').toStdString();
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Die Spracheinstellung konnte nicht gespeichert werden."));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(ConfigurationWindow, ApplyingWithoutChangesStillSavesTheFile)
{
    const QByteArray fileBefore = readFile(configFile());
    // With the file removed, accepting without changes must write it anew.
    ASSERT_TRUE(QFile::remove(configFile()));
    open();
    window->BtnCfgAccept->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown.empty());
    // Only the run-log and export folders, shown as the data folder's, are now named.
    TProgramConfiguration expected;
    expected.loadFromFile(goldenFile("DefaultConfig.config"));
    // The golden default names no folders, so the handler's run-log and export folders are set on
    // it. Both sides then go through bytesOf, so the same serialiser is compared.
    expected.runLogFileConfig.directory = ConfigurationHandler->getRunLogDirectory();
    expected.exportFileConfig.directory = ConfigurationHandler->getExportDirectory();
    TProgramConfiguration written;
    written.loadFromFile(configFile());
    EXPECT_EQ(bytesOf(written), bytesOf(expected));
    EXPECT_FALSE(UserManager->isAutoLogOffArmed());
}

TEST_F(ConfigurationWindow, LogOnAndProcessOptionsEnableTheirDependants)
{
    open();
    EXPECT_FALSE(window->SeCfgSystemLogOutTime->isEnabled());
    EXPECT_FALSE(window->CbReportFailedLogOn->isEnabled());
    // Preset 2 enables the log-out time, set to 15 minutes, and the failed log-on report.
    window->QuickSetClick(2);
    EXPECT_TRUE(window->SeCfgSystemLogOutTime->isEnabled());
    EXPECT_TRUE(window->CbReportFailedLogOn->isEnabled());
    EXPECT_EQ(window->SeCfgSystemLogOutTime->value(), 15);

    check(window->CbRequestUnloadingUser, true);
    check(window->CbRequestStatusInfo, true);
    check(window->CbRequestUserPin, true);
    EXPECT_TRUE(window->CbRequestUserPin->isEnabled());
    // Unticking the unloading user clears and disables both the status info and the PIN request
    // that depend on it.
    check(window->CbRequestUnloadingUser, false);
    EXPECT_FALSE(window->CbRequestStatusInfo->isChecked());
    EXPECT_FALSE(window->CbRequestStatusInfo->isEnabled());
    EXPECT_FALSE(window->CbRequestUserPin->isChecked());
    EXPECT_FALSE(window->CbRequestUserPin->isEnabled());

    // The system's separators: both fields are locked but keep their characters.
    check(window->CbCfgWindowChar, false);
    type(window->EdCfgListenChar, QStringLiteral("|"));
    check(window->CbCfgWindowChar, true);
    EXPECT_FALSE(window->EdCfgListenChar->isEnabled());
    EXPECT_FALSE(window->EdCfgDezimalChar->isEnabled());
    window->storeConfigurationData();
    EXPECT_EQ(window->workingCopy()->systemConfig.listSeparator, u'|');
    EXPECT_EQ(window->workingCopy()->systemConfig.decimalSeparator, u',');
}

TEST_F(ConfigurationWindow, ErrorListsTickAllOrNothingAndIgnoreUnknownValues)
{
    reconfigure([](TProgramConfiguration& c) {
        // Values outside the lists are dropped when storing: legacy 40, and device 0 and 100.
        // Device value 0 has no row, since device row r stands for event r+1.
        c.flowControlConfig.lockEventsForLegacy = {3, 40};
        c.flowControlConfig.lockEventsForDevice = {0, 99, 100};
    });
    open();
    window->selectNode(10);
    // The legacy list is disabled until the lock-active box is ticked.
    EXPECT_FALSE(window->CbCfgLegacyLock->isEnabled());
    check(window->CbCfgAblaufLockAktiv, true);
    EXPECT_TRUE(window->CbCfgLegacyLock->isEnabled());
    window->storeConfigurationData();
    EXPECT_EQ(window->workingCopy()->flowControlConfig.lockEventsForLegacy, QList<std::int32_t>{3});
    EXPECT_EQ(window->workingCopy()->flowControlConfig.lockEventsForDevice, QList<std::int32_t>{99});
    EXPECT_EQ(window->CbCfgDeviceLock->item(4)->text(), "E-05: Hardware Reset durch Watchdog Timer");
    EXPECT_EQ(window->CbCfgDeviceLock->item(36)->text(), "E-37: <reserviert>");

    window->TsListSelect->setCurrentIndex(1);
    EXPECT_TRUE(window->CbCfgDeviceLock->isVisible());
    EXPECT_FALSE(window->CbCfgLegacyLock->isVisible());
    // Ticking all fills the device list with 99 entries and the legacy list with 32. In the review
    // flags only those shown on the page are set, so index 6 is set and 7 is not.
    window->BtnCheckError->click();
    window->storeConfigurationData();
    EXPECT_EQ(window->workingCopy()->flowControlConfig.lockEventsForDevice.size(), 99);
    EXPECT_EQ(window->workingCopy()->flowControlConfig.lockEventsForLegacy.size(), 32);
    EXPECT_TRUE(window->workingCopy()->flowControlConfig.lockEventsForReview[6]);
    EXPECT_FALSE(window->workingCopy()->flowControlConfig.lockEventsForReview[7]) << "not on the page";
    // Unticking all empties the device list again.
    window->BtnUncheckError->click();
    window->storeConfigurationData();
    EXPECT_TRUE(window->workingCopy()->flowControlConfig.lockEventsForDevice.isEmpty());
}

TEST_F(ConfigurationWindow, PortSearchListsThePortsAndSelectsTheInterface)
{
    TScriptedBus bus;
    bus.connectInterface();
    TRecordingSearchFace face;
    TFieldbusPortSearch search({bus.layer, bus.partners,
                                [&](int port) {
                                    if (port == 2)
                                        bus.interface.answer(framed(0, 0, "SV0934V01"));
                                    else if (port == 1)
                                        bus.interface.stayQuiet();
                                    return port <= 2 ? 0 : 2;
                                },
                                [] {}, [](int) {}, face});
    open();
    // The button stays disabled until setPortSearch gives the window a search to run.
    EXPECT_FALSE(window->BtnPortSearch->isEnabled()) << "no search without the fieldbus part";
    window->setPortSearch(&search);
    window->BtnPortSearch->click();
    EXPECT_EQ(face.lines.last(), "Interface gefunden an COM 2");
    QStringList shown;
    for (int i = 0; i < window->DdOptPort->count(); ++i)
        shown << window->DdOptPort->itemText(i);
    EXPECT_EQ(shown, QStringList({"COM 1", "COM 2"}));
    // Selecting "COM 2", at index 1, stores activePort 1.
    EXPECT_EQ(window->DdOptPort->currentIndex(), 1);
    EXPECT_EQ(window->workingCopy()->systemConfig.activePort, 1);

    // The interface has answered now: a second search is not made.
    face.lines.clear();
    // Once the interface has answered, a second click makes no search, so nothing is recorded.
    window->BtnPortSearch->click();
    EXPECT_TRUE(face.lines.isEmpty());
}

TEST_F(ConfigurationWindow, BagChecksKeepTheRegisteredFileAndTestExpressionsLocally)
{
    open();
    window->selectNode(8);
    // The registered-file choice shows its table panel and hides the syntax panel. The next option
    // sits 5 pixels below the panel, since bottom() + 1 is the first row beneath it.
    window->RbBclBags[0]->click();
    EXPECT_TRUE(window->PanBclBagsTabData->isVisible());
    EXPECT_FALSE(window->PanBclBagsSyntax->isVisible());
    EXPECT_EQ(window->RbBclBags[1]->y(), window->PanBclBagsTabData->geometry().bottom() + 1 + 5);
    // Accepting without a bag file fails the entry check and stays on node 8.
    window->BtnCfgAccept->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Die Software ist konfiguriert, um nur bekannte Blutbeutel"));
    EXPECT_EQ(window->selectedNode(), 8);

    const QString bags = dataFolder() + QStringLiteral("Proben/bags.csv");
    files.answer(bags);
    window->BtnBclBagsDir->click();
    ASSERT_EQ(files.shown.size(), 1u);
    // The filter lists description and pattern pairs separated by '|', and CSV is the default
    // extension.
    EXPECT_EQ(files.shown[0].request.filter, "Tabellendatei|*.CSV|Alle Dateien|*.*");
    EXPECT_EQ(files.shown[0].request.defaultExt, "CSV");

    // A test of another expression does not touch the pattern of live scans.
    ASSERT_TRUE(SharedRegExpr->compile(QStringLiteral("^B[0-9]+$")));
    window->RbBclBags[2]->click();
    type(window->EdBclBagsRegExp, QStringLiteral("[0-9]{3}"));
    // The scripted input dialog checks its title, enters the test text and accepts.
    dialogs.answer([](QDialog& dialog) {
        auto& input = static_cast<QInputDialog&>(dialog);
        EXPECT_EQ(input.windowTitle(), "Test des Regulären Ausdruckes");
        input.setTextValue(QStringLiteral("AB12345"));
        input.accept();
    });
    window->BtnBclBagsRegExp->click();
    EXPECT_EQ(boxes.shown.back().text,
              "Der eingegebene Reguläre Ausdruck wurde in der\r\nZeichenkette gefunden (123).");
    EXPECT_EQ(SharedRegExpr->expression(), "^B[0-9]+$");

    // Choosing the ISBT 128 check lets the accept pass. The bag file chosen earlier is kept, split
    // into folder and file name, and the tested expression is stored even though it is not in use.
    window->RbBclBags[1]->click();
    boxes.shown.clear();
    window->BtnCfgAccept->click();
    ASSERT_TRUE(boxes.shown.empty()) << shownTexts().join('\n').toStdString();
    const TBarcodeConfig& codes = ConfigurationHandler->getConfiguration().barcodeConfig;
    EXPECT_TRUE(codes.checkBagCodeISBT128);
    EXPECT_FALSE(codes.checkBagSchedule || codes.checkBagCodeRegEx || codes.dontCheckBagCode);
    EXPECT_TRUE(codes.bagScheduleSetUp);
    EXPECT_EQ(codes.bagScheduleDirectory, dataFolder() + QStringLiteral("Proben/"));
    EXPECT_EQ(codes.bagScheduleFileName, "bags.csv");
    EXPECT_EQ(codes.bagCodeRegExEntry, "[0-9]{3}");
    EXPECT_EQ(SharedRegExpr->expression(), "^B[0-9]+$") << "the syntax check is not chosen";
}

TEST_F(ConfigurationWindow, SpecialBarcodesGoToTheLabelWindowByRow)
{
    open();
    window->HGBclSonderCode->item(2, 1)->setText(QStringLiteral("Abbruch"));
    QStringList codes;
    QStringList texts;
    // With no row selected, every code is collected in row order together with its text. Row 2's
    // edited text lands at index 2.
    window->collectSpecialBarcodes(codes, texts);
    EXPECT_EQ(codes, QStringList({"ENDE", "ABBR", "QUIT", "WDHL", "ACKN", "QCRUN", "PTMP", "PRETEMP", "TEST",
                                  "NONE", "$UNL$"}));
    EXPECT_EQ(texts[2], "Abbruch");

    // Clicking fixed cell 3 selects the row holding QUIT, table row 2. Only its code is then
    // collected, and its text cell is highlighted.
    window->HGBclSonderCodeFixedCellClick(3);
    window->collectSpecialBarcodes(codes, texts);
    EXPECT_EQ(codes, QStringList{"QUIT"});
    EXPECT_EQ(window->HGBclSonderCode->item(2, 1)->background().color(), QColor(0xF9, 0xE4, 0x97));
    window->BtnBclSonder->click();
    // The label window is opened as a modal dialog and recorded by its object name.
    EXPECT_EQ(dialogs.shown, QStringList{"WndBarcode"});

    // A click on fixed cell 0 clears the selection, entering row 5 selects it, and cancelling
    // clears it again.
    window->HGBclSonderCodeFixedCellClick(0);
    EXPECT_EQ(window->specialBarcodeSelection(), -1);
    window->HGBclSonderCodeEnterRow(5);
    EXPECT_EQ(window->specialBarcodeSelection(), 5);
    window->BtnCfgCancel->click();
    EXPECT_EQ(window->specialBarcodeSelection(), -1);
}

TEST_F(ConfigurationWindow, ExportColumnsAreEditedOnTheWorkingCopy)
{
    open();
    window->selectNode(13);
    check(window->CbCfgExportEnable, true);
    // The field box starts at the first field, and delete stays disabled until a column is
    // selected. Adding with an empty heading is refused with a message.
    EXPECT_EQ(window->DdCfgExportFeld->currentText(), "Proben ID");
    EXPECT_FALSE(window->BtnCfgExportDelete->isEnabled());
    window->BtnCfgExportAdd->click();
    EXPECT_EQ(boxes.shown.back().text, "Bitte geben Sie zunächst eine Überschrift für die Feldauswahl ein!");

    // Field 15 takes a time format, so the panel shows only the first extra text. Closing it with
    // that text empty is refused and keeps the panel open.
    choose(window->DdCfgExportFeld, 15);
    type(window->EdCfgExportHeader, QStringLiteral("Beginn"));
    window->BtnCfgExportAdd->click();
    EXPECT_EQ(window->LabCfgExportAdd1->text(), "Zeitformatierung");
    EXPECT_FALSE(window->EdCfgExportAdd2->isVisible());
    window->EdCfgExportAdd1->clear();
    window->BtnCfgExportAddClose->click();
    EXPECT_EQ(boxes.shown.back().text,
              "Die Eingabe einer Zeichenkette ist notwendig.\r\nBitte überprüfen Sie die Eingabe.");
    EXPECT_TRUE(window->PanCfgExportAdd->isVisible());
    type(window->EdCfgExportAdd1, QStringLiteral("hh:nn"));
    window->BtnCfgExportAddClose->click();
    EXPECT_FALSE(window->PanCfgExportAdd->isVisible());

    // The run-log file column while run protocols are off is taken with a hint.
    choose(window->DdCfgExportFeld, 14);
    type(window->EdCfgExportHeader, QStringLiteral("Datei"));
    window->BtnCfgExportAdd->click();
    EXPECT_TRUE(
        boxes.shown.back().text.startsWith("Sie möchten den Dateinamen in der Exportdatei eintragen"));
    window->BtnCfgExportAdd->click();
    EXPECT_EQ(boxes.shown.back().text, "Das ausgewählte Feld ist bereits in der Liste vorhanden.\r\nEin "
                                       "erneutes Hinzufügen ist nicht möglich.");

    window->CbCfgExportContent->setCurrentRow(0);
    // Clicking the first column syncs the field box to its field, 15, and enables delete. Deleting
    // leaves only field 14 in the working copy.
    window->CbCfgExportContentClick(0);
    EXPECT_EQ(window->DdCfgExportFeld->currentIndex(), 15);
    EXPECT_TRUE(window->BtnCfgExportDelete->isEnabled());
    window->BtnCfgExportDelete->click();
    EXPECT_EQ(window->workingCopy()->exportFileConfig.fieldIndex, QList<std::int32_t>{14});
    EXPECT_FALSE(window->BtnCfgExportDelete->isEnabled());

    boxes.shown.clear();
    // The test button shows the file name the pattern formats to. With an empty pattern it shows
    // no box at all.
    window->BtnCfgExportTest->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Für die Exportdatei ergibt sich der folgende Dateiname:\r\nExport.txt");
    window->EdCfgExportDatei->clear();
    window->BtnCfgExportTest->click();
    EXPECT_EQ(boxes.shown.size(), 1u) << "an empty pattern shows nothing";
}
