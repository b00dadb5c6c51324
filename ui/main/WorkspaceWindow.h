#pragma once

#include "ui/main/WorkspaceManagerClass.h"

#include <QDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>
#include <functional>

// The modal window in which a user exports the local data to a chosen folder, imports a
// chosen folder's data into the local folder (the folder then is the workspace in use),
// or disconnects the workspace again.  Each of the three closes the database while it
// copies and opens it again afterwards from the data folder then in use.  Disconnecting
// verifies the local copy before it lets go of the workspace, and moves the workspace's
// system files into a backup folder beside it instead of deleting them.
class TWndWorkspace : public QDialog
{
    Q_OBJECT

public:
    explicit TWndWorkspace(QWidget* parent = nullptr, const TClock& clock = systemClock());

    // Shows the window modally: OK after "Fenster schließen", Cancel after an automatic
    // log-off.
    int execute();
    // The automatic log-off closes the window with Cancel and keeps the placement as it was.
    void closeByAutoLogOff() { reject(); }

    // The folder chosen in the tree, ending with '/'.
    const QString& chosenFolder() const { return chosen; }
    // Chooses a folder as a click in the tree does.
    void chooseFolder(const QString& folder);

    void FormShow();
    void setWindowItems();
    void BtnNetzExportClick();
    void BtnNetzImportClick();
    void BtnNetzTrennenClick();
    void BtnCloseWindowClick();

    QLabel* ImgNetzVerbunden;
    QLabel* ImgNetzGetrennt;
    QLabel* LabNetzHeader;
    QTreeView* NetzwerkTree;
    QLabel* LabNetzwerk;
    QPushButton* BtnNetzExport;
    QPushButton* BtnNetzImport;
    QPushButton* BtnNetzTrennen;
    QPushButton* BtnCloseWindow;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NetzwerkTreeChange(const QModelIndex& current);
    void showFolder(const QString& folder);
    void changeDataFolder(const std::function<void()>& change);
    void useChosenFolder(const QStringList& success, const QStringList& registryFailure);
    bool takeOverWorkspaceData(const QString& workspace);
    void disconnectFrom(const QString& workspace);

    QFileSystemModel* folders;
    TWorkspaceManager manager;
    QString chosen;
};
