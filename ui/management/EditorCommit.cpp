#include "ui/management/EditorCommit.h"

#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/WaitCursorClass.h"
#include "ui/management/ManagerErrorTextsClass.h"

bool commitAndSayWhetherToClose(const std::function<bool()>& commit,
                                const std::function<bool()>& stillEditing)
{
    bool committed = false;
    const TLockRefusalWatch lock(*DatabaseHandler);
    {
        const TWaitCursor waiting;
        committed = commit();
    }
    if (!committed) {
        // Only a lock passes: a write refused for good (a row changed outside the program)
        // would fail the same way at every later try.
        TProgramErrorObject error;
        ProgramErrorHandler->getFirstError(error);
        showError(lock.refused() ? commitFailedText() : commitRefusedText(error.code));
    }
    return !stillEditing();
}
