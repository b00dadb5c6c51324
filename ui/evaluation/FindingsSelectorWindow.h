#pragma once

#include "ui/evaluation/FindingsSelectorManagerClass.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <functional>

class TWndPassword;

// "Befundverwaltung": one finding (a result code with a comment) for the runs or bags
// chosen in run management, written for all of them at once, where the configuration asks
// for it only under the release of a user with the findings right.
class TWndFindingsSelector : public QDialog
{
    Q_OBJECT

public:
    // The right to give findings: it enables "Befund" in run management and is asked of
    // the user who releases them.
    static constexpr quint32 findingsRight = 0x20000000;

    // The password dialog and the report of a failed credential check are the main window's.
    TWndFindingsSelector(QWidget* parent, TWndPassword& password,
                         std::function<void(qint32 event)> reportUserAccessError);

    // Run management's entry: prepares the window for the runs (kind 0) or bags (kind 1)
    // with the ids; 0 when it may be shown, else the code of what failed (2 to 5).
    int initializeFindingsSelector(qint32 kind, const TIdList& ids);
    // Shows it modally: OK once a finding was written or nothing was added.
    int execute();

    TFindingsSelectorManager& manager() { return selector; }

    void CbResultBarodeChange();
    void CbResultDescriptionChange();
    void BtnAddResultClick();
    void BtnApplyChangesClick();
    void BtnCancelOperationClick();
    bool findingsUpdateAllowed();

    QTextEdit* MemResultHistory;
    QComboBox* CbResultBarode;
    QComboBox* CbResultDescription;
    QPlainTextEdit* MemResultComment;
    QPushButton* BtnAddResult;
    QPushButton* BtnCancelOperation;
    QPushButton* BtnApplyChanges;

private:
    void buildSelectorContent();
    void syncSelectorOnBarcode();
    void syncSelectorOnDescription();
    // The history's look for one chosen run or bag, and for several.
    void prepareOutputForSingleSet();
    void prepareOutputForMultipleSet();
    void addToHistory(const QString& text);
    void setInputsEnabled(bool enabled);
    // Why the pending finding was not written: another program's lock, or the database's code.
    void showWriteRefusal(bool byLock);

    TFindingsSelectorManager selector;
    TWndPassword& password;
    std::function<void(qint32 event)> reportUserAccessError;
};
