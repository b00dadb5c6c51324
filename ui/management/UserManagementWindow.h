#pragma once

#include "data/ProgramConfigurationClass.h"
#include "platform/Clock.h"
#include "ui/main/FileDialogsClass.h"
#include "ui/management/RecordListClass.h"
#include "ui/management/UserEditorClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <optional>

class TWndTextMessage;

// The modal editor of the users, opened from the main window for users with the right to
// manage users (0x20).  Each showing is one editing phase of the user manager: it lists the
// users of the working copy, creates, copies, changes and deletes them, unlocks accounts
// locked on the PC or on the centrifuges, shows a user's history, prints user barcodes,
// imports users (a CSV file, or an old user file into an empty list) and exports the
// centrifuge users.  "Übernehmen" stores the phase, "Abbrechen" discards it.
class TWndUserManagement : public QDialog
{
    Q_OBJECT

public:
    explicit TWndUserManagement(QWidget* parent = nullptr, const TClock& clock = systemClock());

    // Shows the window modally: OK after "Übernehmen", Cancel after "Abbrechen" or an
    // automatic log-off.
    int execute();
    // The automatic log-off presses "Abbrechen": nothing of the phase is stored.
    void closeByAutoLogOff() { reject(); }

    // The grid's rows hold the editor lines in this order.
    const QStringList& listLines() const { return list->lines; }
    // The data row (0-based) of the displayed user; meaningful while highlighted.
    int selectedRow() const { return list->selected; }
    bool isNewMode() const { return list->newMode; }
    TWndTextMessage& textViewer() const { return *historyViewer; }

    void FormShow();
    // A click on a grid row; false when the row cannot be chosen or the displayed user
    // cannot be left.
    bool HGUserListSelectCell(int row);
    void HGUserListChangeCellAttributes();
    void EdUserNameExit(QLineEdit* edit);
    void CbUserActiveClick(QCheckBox* box);
    void EdCentrifugePINEnter();
    void EdCentrifugePINExit();
    void EdFirstPasswordEnter();
    void EdFirstPasswordExit();
    void EdSecondPasswordEnter();
    void EdSecondPasswordExit();
    void BtnDeviceUnlockUserClick();
    void BtnPcUnlockUserClick();
    void BtnUserExportClick();
    void BtnUserImportClick();
    void BtnUserListBarcodeClick();
    void BtnUserNewClick();
    void BtnUserCopyClick();
    void BtnUserAddClick();
    void BtnUserStopClick();
    void BtnUserDeleteClick();
    void BtnUserHistoryClick();
    void BtnSingleUserBarcodeClick();
    void BtnOnlineHelpClick();
    void BtnCancelOperationClick();
    void BtnApplyChangesClick();

    QTableWidget* HGUserList;
    QPushButton* BtnUserExport;
    QPushButton* BtnUserImport;
    QPushButton* BtnUserListBarcode;
    QCheckBox* CbAutomaticImport;
    QLabel* LabImportFile;
    QLabel* LabLastImport;
    QTabWidget* PcUserData;
    QWidget* TsCentrifuge;
    QLineEdit* EdCentrifugeLastName;
    QLineEdit* EdCentrifugeFirstName;
    QCheckBox* CbCentrifugeUser;
    QLineEdit* EdDeviceUserName;
    QLineEdit* EdCentrifugePIN;
    QLineEdit* EdUserBarcode;
    QComboBox* CbAccessLevel;
    QWidget* PanDeviceLock;
    QPushButton* BtnDeviceUnlockUser;
    QWidget* TsComputer;
    QLineEdit* EdPcLastName;
    QLineEdit* EdPcFirstName;
    QCheckBox* CbPcUser;
    QLineEdit* EdLogOnName;
    QLineEdit* EdFirstPassword;
    QLineEdit* EdSecondPassword;
    QCheckBox* CbNewPassword;
    QListWidget* LbPrivileges;
    QWidget* PanPcLock;
    QPushButton* BtnPcUnlockUser;
    QPushButton* BtnUserNew;
    QPushButton* BtnUserCopy;
    QPushButton* BtnUserAdd;
    QPushButton* BtnUserStop;
    QPushButton* BtnUserDelete;
    QPushButton* BtnUserHistory;
    QPushButton* BtnSingleUserBarcode;
    QPushButton* BtnOnlineHelp;
    QPushButton* BtnCancelOperation;
    QPushButton* BtnApplyChanges;

public slots:
    // Escape and the modal seam's closing end the phase as "Abbrechen" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createListArea();
    void createCentrifugeTab();
    void createComputerTab();
    void createButtons();
    QLineEdit* addEdit(QWidget* tab, const char* name, const QString& caption, int top);
    QWidget* addLockPanel(QWidget* tab, const char* name, const QStringList& text, int top,
                          QPushButton*& unlock, const char* buttonName);

    void userActivity();
    void showImportFileInformation();
    // Reads the working copy's lines again; keepId (when listed) becomes the selected user.
    TRecordList::TSteps listSteps();
    void showUserManagersEditorList(qint64 keepId = 0);
    void setSelectionForNewUser(const TUserInformation& added);
    void setUserDataFromSelection();
    void processUserManagerError(const QString& fileName = QString());
    // Adds or updates the edited copy in the working copy; a refusal shows its message.
    bool storeEditedUser(bool adding);
    void processRefusedUser();
    void showRefusedInput(TUserInput input);
    TUserInputs enteredInputs() const;
    TEnteredData processEnteredUserData();
    void showUserInformation();
    void showUserCentrifugeData();
    void showUserComputerData();
    void saveUserCentrifugeData();
    void saveUserComputerData();
    QString buildNameOfDisplayedUser() const;
    void setScreen(bool grid, std::optional<bool> names, bool listCommands, bool importAndNew, bool adding);
    void setScreenForNewDataset();
    void setScreenForCopiedDataset();
    void setScreenForEmptyList();
    void setScreenForNormalOperation();
    void beginNewMode();
    void resetPasswordEdits();
    void importCsvFile();
    void importOldUserFile();
    void showBarcodes(const QStringList& codes, const QStringList& labels);

    const TClock& clock;
    std::optional<TUserEditor> editor;
    TUserImportConfig importSettings;
    TWndTextMessage* historyViewer;
    TOpenDialog openDialog;
    TSaveDialog saveDialog;
    std::optional<TRecordList> list;
};
