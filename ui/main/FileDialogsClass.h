#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

enum class TFileDialogKind
{
    Open,
    Save
};

// What a window's open or save dialog is set up with.  The filter keeps the windows' form
// of pairs of description and patterns joined by '|' ("Textdatei (*.txt)|*.txt"); the
// default extension is added to a chosen name that has none.
struct TFileDialogRequest
{
    QString title;
    QString filter;
    QString defaultExt;
    QString initialDir;
    QString fileName;
    // The filter shown first; 1 is the first pair.
    int filterIndex = 1;
};

// What the user chose: the file as given and the filter (1 = the first pair) it was chosen
// with.
struct TFileChoice
{
    QString fileName;
    int filterIndex = 1;
};

// The open and save dialogs through which a window picks a file.
//
// It is a seam, so that tests answer a dialog with a path or Cancel without a dialog on
// the screen; every window picks its files through TOpenDialog and TSaveDialog.
class TFileDialogs
{
public:
    virtual ~TFileDialogs() = default;
    // None after Cancel.
    virtual std::optional<TFileChoice> choose(TFileDialogKind kind, QWidget* parent,
                                              const TFileDialogRequest& request) = 0;
};

// The dialogs in use: Qt's file dialogs, unless others were installed (nullptr restores them).
TFileDialogs& fileDialogs();
void installFileDialogs(TFileDialogs* dialogs);

// Qt's file dialog as the program shows it, set up for the request: German throughout,
// dates and month names included whatever the machine's locale, and the columns of its
// file list as wide as what they show once a folder is read.
std::unique_ptr<QFileDialog> createFileDialog(TFileDialogKind kind, QWidget* parent,
                                              const TFileDialogRequest& request);

// Qt's name filters for a filter of '|'-joined pairs; a pair's patterns, separated by ';',
// become the blank-separated list in parentheses that Qt reads.
QStringList nameFiltersOf(const QString& filter);
// The extension without "*." or ".": the windows write it both ways.
QString plainExtension(const QString& defaultExt);

// An open or save dialog as a window holds it: set up once, executed when needed; after
// OK, fileName is the chosen file with the default extension added where it had none, and
// filterIndex the filter it was chosen with.
class TFileDialog
{
public:
    explicit TFileDialog(TFileDialogKind dialogKind) : kind(dialogKind) {}

    bool execute(QWidget* parent);

    TFileDialogRequest request;
    QString fileName;
    int filterIndex = 1;

private:
    TFileDialogKind kind;
};

class TOpenDialog : public TFileDialog
{
public:
    TOpenDialog() : TFileDialog(TFileDialogKind::Open) {}
};

class TSaveDialog : public TFileDialog
{
public:
    TSaveDialog() : TFileDialog(TFileDialogKind::Save) {}
};

// The error box for a chosen file that could not be written.
void showFileNotSaved(const QString& fileName);
