#include "ui/main/TextMessageWindow.h"

#include "platform/PrivateFiles.h"
#include "platform/Windows1252.h"
#include "ui/main/OnTopStandingClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"
#include "ui/main/WindowsInFront.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

TWndTextMessage::TWndTextMessage(QWidget* parent)
    : QDialog(parent, borderWithoutIcons | Qt::WindowStaysOnTopHint), TextMessage(new QPlainTextEdit(this))
{
    new TOnTopStanding(*this);
    setObjectName(QStringLiteral("WndTextMessage"));
    setWindowTitle(QStringLiteral("Systemmeldung"));
    setFont(formFont());
    resize(479, 329);
    setMinimumSize(427, 276);

    TextMessage->setObjectName(QStringLiteral("TextMessage"));
    // Read-only and without a caret: the text can be selected, not edited.
    TextMessage->setReadOnly(true);
    TextMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long lines wrap at the window's edge, as in a memo with only a vertical scroll bar: a
    // line that ran on behind a horizontal one would be cut off where the window ends.
    TextMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextMessage);
    auto* buttons = new QHBoxLayout;
    BtnSave = placedButton(this, "BtnSave", QStringLiteral("Speichern"), {});
    BtnPrint = placedButton(this, "BtnPrint", QStringLiteral("Drucken"), {});
    BtnClose = placedButton(this, "BtnClose", QStringLiteral("Schließen"), {});
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnPrint);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    connect(BtnSave, &QPushButton::clicked, this, &TWndTextMessage::BtnSaveClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TWndTextMessage::BtnPrintClick);
    connect(BtnClose, &QPushButton::clicked, this, &TWndTextMessage::BtnCloseClick);

    saveDialog.request.defaultExt = QStringLiteral("TXT");
    saveDialog.request.filter = QStringLiteral("Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
}

void TWndTextMessage::setText(const QString& text)
{
    // As with the lines of a memo, a break at the end closes the last line and opens none.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression finalBreak(QStringLiteral("(\r\n|\r|\n)\\z"));
    TextMessage->setPlainText(QString(text).remove(finalBreak).split(lineBreak).join(u'\n'));
}

QStringList TWndTextMessage::lines() const
{
    const QString text = TextMessage->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TWndTextMessage::showText(const QString& text)
{
    setText(text);
    markShownUnasked(*this, false);
    widenToLongestLine();
    show();
    raise();
    activateWindow();
}

// Nobody asked for it, so it leaves the keyboard where it is, and it comes up where it hides
// nothing else that showed unasked (the warning that a run could not be stored).
void TWndTextMessage::showUnasked(const QString& text)
{
    setText(text);
    markShownUnasked(*this, true);
    widenToLongestLine();
    if (!isVisible()) {
        placeClearOfUnasked(*this);
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    raise();
}

// A message's lines are laid out by its writer; the window widens, as far as the screen
// allows, so that each stays one line.  A window the person has made wider stays so.
void TWndTextMessage::widenToLongestLine()
{
    const QFontMetrics metrics(TextMessage->font());
    int longest = 0;
    for (const QString& line : lines())
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // Beside the text: the window's margins around the memo, the memo's frame, its vertical
    // scroll bar and the document's margins; a character's room for the caret's.
    layout()->activate();
    const int around = width() - TextMessage->width() + 2 * TextMessage->frameWidth() +
                       TextMessage->verticalScrollBar()->sizeHint().width() +
                       2 * int(TextMessage->document()->documentMargin()) + metrics.averageCharWidth();
    int wanted = longest + around;
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        wanted = std::min(wanted, shown->availableGeometry().width() - frameWidthAround());
    if (wanted > width())
        resize(wanted, height());
}

// The window manager's frame is known once the window has shown; until then a frame as wide
// as window managers draw them is left room for.
int TWndTextMessage::frameWidthAround() const
{
    constexpr int usualFrameWidth = 16;
    return std::max(frameGeometry().width() - width(), usualFrameWidth);
}

QByteArray TWndTextMessage::fileContent(const QStringList& lines)
{
    QByteArray content;
    for (const QString& line : lines)
        content += toWindows1252(line) + "\r\n";
    return content;
}

void TWndTextMessage::BtnSaveClick()
{
    if (!saveDialog.execute(this))
        return;
    if (!savePrivateFile(saveDialog.fileName, fileContent(lines())))
        showFileNotSaved(saveDialog.fileName);
}

void TWndTextMessage::BtnPrintClick()
{
    if (executePrintDialog(this))
        printTextLines(printer(), windowTitle(), lines(), QFont(QStringLiteral("Courier New"), 10));
}

void TWndTextMessage::BtnCloseClick()
{
    close();
}
