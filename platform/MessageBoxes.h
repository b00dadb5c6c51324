#pragma once

#include <QString>
#include <QStringList>

enum class TMessageKind
{
    Warning,
    Error,
    Information,
    Confirmation
};

enum class TMessageButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};

enum class TMessageAnswer
{
    Ok,
    Cancel,
    Yes,
    No
};

// Every message box of the program goes through this seam, so that tests answer the
// boxes and read their texts.  Texts are lines joined by CR LF.
class TMessageBoxes
{
public:
    virtual ~TMessageBoxes() = default;
    virtual TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons) = 0;
};

// The boxes in use: those the program body installed (the windows' boxes) or a test's.
// Without any (nullptr restores that state) nobody can answer: the text goes to stderr
// and the box is answered as if it had been closed.
TMessageBoxes& messageBoxes();
void installMessageBoxes(TMessageBoxes* boxes);

// The German caption of a box of this kind.
QString messageCaption(TMessageKind kind);
// What closing a box without pressing a button answers: Cancel where offered, else No,
// else OK.
TMessageAnswer closingAnswer(TMessageButtons buttons);

TMessageAnswer showWarning(const QString& text, TMessageButtons buttons = TMessageButtons::Ok);
TMessageAnswer showError(const QString& text, TMessageButtons buttons = TMessageButtons::Ok);
TMessageAnswer showInformation(const QString& text, TMessageButtons buttons = TMessageButtons::Ok);
TMessageAnswer askConfirmation(const QString& text, TMessageButtons buttons = TMessageButtons::YesNo);

// The lines of a message joined by CR LF.
QString messageLines(const QStringList& lines);
