#pragma once

#include "data/ResultCodeInformationClass.h"
#include "platform/RegExpr.h"
#include "ui/management/EditorEntries.h"
#include "ui/management/RecordHistoryClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

class TResultCodeManager;

// One line of a catalogue's editor list.
struct TResultCodeLine
{
    QString barcode;
    QString description;
    qint64 id = 0;
};

// The result-code window's side of editing one catalogue (the run codes or the bag codes):
// the code as the manager's working copy holds it (loaded), the code as the entry fields
// change it (edited), the check of the entry and the catalogue's operations on the working
// copy.  The two catalogues differ only in their record class and in the manager's
// operations, which makeRunResultEditor() and makeBagResultEditor() choose.
class TResultCodeEditor
{
public:
    virtual ~TResultCodeEditor() = default;
    TResultCodeEditor(const TResultCodeEditor&) = delete;
    TResultCodeEditor& operator=(const TResultCodeEditor&) = delete;

    // The editor lines of the working copy's active codes.
    virtual QStringList editListLines() const = 0;
    // The working copy's code with that id into both copies; both are cleared when it is absent.
    virtual void load(qint64 id) = 0;
    // Both copies empty, as for a new code.
    virtual void clear() = 0;
    // A new code with the shown barcode and description.
    void prepareCopied();
    virtual const TResultCodeInformation& loaded() const = 0;
    virtual const TResultCodeInformation& edited() const = 0;

    // Checks what the entry fields hold; a valid entry becomes the edited code.  An invalid
    // one shows its message and leaves the edited code as it was.
    TEnteredData processEnteredData(const QString& barcode, const QString& description);

    // The edited code into the working copy: as a new code, which takes its temporary id,
    // or over its entry.  A refusal leaves its code in the collector.
    virtual bool addEdited() = 0;
    virtual bool updateEdited() = 0;
    virtual bool deleteEdited() = 0;
    // The stored versions of the loaded code, newest first, each with its changes; none for
    // a code that was never stored.  False, with the code in the collector, when the read
    // failed.
    virtual bool readHistory(std::vector<THistoryVersion>& versions) const = 0;
    // An old result-code file's codes of this catalogue into the working copy.
    virtual bool importFile(const QString& fileName) = 0;

    static TResultCodeLine parseEditListLine(const QString& line);
    // "<unbenannter Befundcode>" when both are empty.
    static QString displayName(const QString& barcode, const QString& description);
    // The codes and descriptions of the lines with a barcode, in list order.
    static void buildBarcodeLists(const QStringList& lines, QStringList& codes, QStringList& labels);

protected:
    TResultCodeEditor();
    virtual TResultCodeInformation& editedCode() = 0;

private:
    TRegExpr barcodePattern;
};

std::unique_ptr<TResultCodeEditor> makeRunResultEditor(TResultCodeManager& codes);
std::unique_ptr<TResultCodeEditor> makeBagResultEditor(TResultCodeManager& codes);
