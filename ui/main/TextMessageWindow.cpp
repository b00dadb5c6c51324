#include "ui/main/TextMessageWindow.h"

#include "platform/PrivateFiles.h"
#include "platform/Windows1252.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

TWndTextMessage::TWndTextMessage(QWidget* parent)
    : QDialog(parent, borderWithoutIcons | Qt::WindowStaysOnTopHint), TextMessage(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("WndTextMessage"));
    setWindowTitle(QStringLiteral("Systemmeldung"));
    setFont(formFont());
    resize(479, 329);
    setMinimumSize(427, 276);

    TextMessage->setObjectName(QStringLiteral("TextMessage"));
    // Read-only and without a caret: the text can be selected, not edited.
    TextMessage->setReadOnly(true);
    TextMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextMessage->setLineWrapMode(QPlainTextEdit::NoWrap);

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
    show();
    raise();
    activateWindow();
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
