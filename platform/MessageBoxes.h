#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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
    // `defaultAnswer`, one of the buttons offered, is the one that Enter presses.
    virtual TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons,
                                TMessageAnswer defaultAnswer) = 0;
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
// The first button offered, which Enter presses unless a box names another: Yes or OK.
TMessageAnswer firstAnswer(TMessageButtons buttons);

// Without a default answer, Enter presses the first button.
TMessageAnswer showWarning(const QString& text, TMessageButtons buttons = TMessageButtons::Ok,
                           std::optional<TMessageAnswer> defaultAnswer = std::nullopt);
TMessageAnswer showError(const QString& text, TMessageButtons buttons = TMessageButtons::Ok,
                         std::optional<TMessageAnswer> defaultAnswer = std::nullopt);
TMessageAnswer showInformation(const QString& text, TMessageButtons buttons = TMessageButtons::Ok,
                               std::optional<TMessageAnswer> defaultAnswer = std::nullopt);
TMessageAnswer askConfirmation(const QString& text, TMessageButtons buttons = TMessageButtons::YesNo,
                               std::optional<TMessageAnswer> defaultAnswer = std::nullopt);

// The lines of a message joined by CR LF.
QString messageLines(const QStringList& lines);
