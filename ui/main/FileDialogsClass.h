#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class TFileDialogKind
{
    Open,
    Save
};

// What a window's open or save dialog is set up with.  The filter keeps the windows' form
// of pairs of description and patterns joined by '|' ("Textdatei (*.txt)|*.txt"); the
// default extension is added to a chosen name that has none.  The filter index counts the
// pairs from 1: the one shown first, and after OK the one the user chose.
struct TFileDialogRequest
{
    QString title;
    QString filter;
    QString defaultExt;
    QString initialDir;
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
    // The chosen file as the user gave it, or none after Cancel; after OK the request's
    // filter index is the filter chosen.
    virtual std::optional<QString> choose(TFileDialogKind kind, QWidget* parent,
                                          TFileDialogRequest& request) = 0;
};

// The dialogs in use: Qt's file dialogs, unless others were installed (nullptr restores them).
TFileDialogs& fileDialogs();
void installFileDialogs(TFileDialogs* dialogs);

// Qt's name filters for a filter of '|'-joined pairs; a pair's patterns, separated by ';',
// become the blank-separated list in parentheses that Qt reads.
QStringList nameFiltersOf(const QString& filter);
// The extension without "*." or ".": the windows write it both ways.
QString plainExtension(const QString& defaultExt);

// An open or save dialog as a window holds it: set up once, executed when needed; after
// OK, fileName is the chosen file with the default extension added where it had none.
class TFileDialog
{
public:
    explicit TFileDialog(TFileDialogKind dialogKind) : kind(dialogKind) {}

    bool execute(QWidget* parent);

    TFileDialogRequest request;
    QString fileName;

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
