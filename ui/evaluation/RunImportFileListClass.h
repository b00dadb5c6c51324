#pragma once

#include "ui/main/WindowsColors.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// The run protocol files chosen for an import with the outcome of each: the paths sorted,
// each once, with a state per file (not yet imported, imported, or the import's failure
// bits), and the one grid row chosen to ask why a file failed.  Grid rows count from 1:
// row k shows file k - 1.
class TRunImportFileList
{
public:
    static constexpr qint32 notImported = -1;
    // The grid shows at least this many rows, its title row included.
    static constexpr int minimumGridRows = 10;

    // Adds each file unless it is listed or a file of its name lies in the import folder
    // (it was imported before); new files are not imported yet.  Returns how many were added.
    int addFiles(const QStringList& paths, const QString& importFolder);
    void clear();

    int count() const { return int(files.size()); }
    QStringList paths() const;
    QString fileName(int index) const;
    qint32 state(int index) const;
    void setState(int index, qint32 state);

    int gridRowCount() const { return std::max(count() + 1, minimumGridRows); }
    // "offen", "importiert" or "Fehler".
    QString statusText(int index) const;
    TColor statusColour(int index) const;

    int selectedRow() const { return selected; }
    // Selects a file's row, or deselects it when it was selected; false for a row that
    // shows no file.
    bool clickRow(int row);
    void clearSelection() { selected = 0; }
    // The selected file failed, so there is something to explain.
    bool selectedFileFailed() const;

    // The heading naming the file, then one text per failure bit.
    QString failureReport(int index) const;
    // The information after "Dateien hinzufügen".
    static QString addedMessage(int added);

private:
    struct TFile
    {
        QString path;
        qint32 state = notImported;
    };

    bool isListed(const QString& path) const;

    std::vector<TFile> files;
    int selected = 0;
};
