#pragma once

#include "ui/main/WindowsColors.h"
#include "ui/management/EditorEntries.h"

#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class QObject;
class QTableWidget;

// The record list of an editor window and the steps every editor runs on it: choosing a
// row, leaving the displayed record before another is shown, and the new mode in which the
// list keeps the row it comes back to.
class TRecordList
{
public:
    // What the window does for the list.
    struct TSteps
    {
        // The record key of an editor line.
        std::function<qint64(const QString& line)> idOf;
        // The cells of an editor line's row.
        std::function<QStringList(const QString& line)> cellsOf;
        // Checks the displayed record.
        std::function<TEnteredData()> checkEntry;
        // Hands the edited record to the manager, added or as an update; a refusal shows the
        // manager's error and gives false.
        std::function<bool(bool adding)> store;
        // The key of the edited record.
        std::function<qint64()> editedId;
        // The editor lines of the manager's working copy.
        std::function<QStringList()> readLines;
        // The list became empty: an empty record and the empty-list screen.
        std::function<void()> showEmpty;
        // The list has lines: the normal screen.
        std::function<void()> showFilled;
        // Loads the record of the selected row and shows it.
        std::function<void()> loadSelected;
    };

    struct TOptions
    {
        // Rows whose line ends in '+' are drawn in this colour while not selected.
        std::optional<TColor> plusLineColor;
        // A new record is checked and added on leaving even while the list is empty.
        bool leavesNewRecordOfEmptyList = false;
    };

    TRecordList(QTableWidget& grid, TSteps steps, TOptions options);

    // A click on the grid goes to `select`; a refused one puts the current row back.
    void takeClicks(QObject& context, const std::function<bool(int row)>& select);

    // Each showing of the window starts on the first row, highlighted, without a new record.
    void reset();
    // Reads the working copy's lines again and shows them; keepId (when listed) becomes the
    // selected row.  With lines and highlight on, the selection is held on them and its
    // record loaded.
    void show(qint64 keepId);
    // Only the rows, for a list whose record is not the one displayed.
    void showRows(qint64 keepId);
    void paint();

    // A click on a data row: the displayed record is left first, then the clicked one shown.
    bool selectRow(int row);
    // Checks the displayed record and hands a change to the manager; false stops the command.
    bool leaveRecord(bool adding);
    qint64 selectedId() const;

    // After a commit that the database took nothing of: the working copy's lines again, with
    // the record that leaving it in new mode added as one of them.
    void showAfterRefusedCommit();

    // The highlight leaves the list while a new record is entered; the row is kept to come
    // back to.
    void beginNewMode();
    // The new record is discarded: the highlight comes back, on the remembered row when the
    // list has lines, else on the empty list, so that a record read in later is shown in
    // the inputs.  Showing the list again shows the record or the empty screen.
    void endNewMode();

    QStringList lines;
    // The data row (0-based) of the displayed record; meaningful while highlighted.
    int selected = 0;
    int rememberedRow = 0;
    bool highlighted = true;
    bool newMode = false;

private:
    QTableWidget& grid;
    TSteps steps;
    TOptions options;
};
