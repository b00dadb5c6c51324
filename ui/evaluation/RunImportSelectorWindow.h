#pragma once

#include "ui/evaluation/RunImportFileListClass.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

class TWndTextMessage;

// "Import von Laufprotokollen": run protocol files picked from a folder are listed, imported
// through the run-file import and coloured by their outcome as each file's notice comes in;
// "Information" tells why a file failed.  Run management shows it modally.
class TWndRunImportSelector : public QDialog
{
    Q_OBJECT

public:
    explicit TWndRunImportSelector(QWidget* parent = nullptr);

    int execute();

    const TRunImportFileList& fileList() const { return files; }
    TWndTextMessage& textViewer() const { return *statusViewer; }
    // The folder whose protocol files the file list shows.
    void selectFileListDirectory(const QString& folder);
    QString fileListDirectory() const { return directory; }

    void FormShow();
    void FormHide();
    void BtnAddFilesToListClick();
    void BtnImportSelectedFilesClick();
    void handleImportMessage(quint64 wParam, qint64 lParam);
    // A click on a grid row (1 = first data row).
    void HgFileListSelectCell(int row);
    void HgFileListChangeCellAttributes();
    void BtnImportStatusInfoClick();
    void BtnCloseImportWindowClick();

    QComboBox* LsDirTreeCombo;
    QListWidget* LsFileListView;
    QTableWidget* HgFileList;
    QPushButton* BtnAddFilesToList;
    QPushButton* BtnImportSelectedFiles;
    QPushButton* BtnImportStatusInfo;
    QPushButton* BtnCloseImportWindow;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createControls();
    void adjustTableLayoutToDpiSetting();
    void showFileList();
    void fillFileListView();

    TRunImportFileList files;
    QString directory;
    TWndTextMessage* statusViewer;
};
