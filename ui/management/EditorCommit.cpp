#include "ui/management/EditorCommit.h"

#include "platform/MessageBoxes.h"
#include "ui/main/WaitCursorClass.h"
#include "ui/management/ManagerErrorTextsClass.h"

bool commitAndSayWhetherToClose(const std::function<bool()>& commit,
                                const std::function<bool()>& stillEditing)
{
    bool committed = false;
    {
        const TWaitCursor waiting;
        committed = commit();
    }
    if (!committed)
        showError(commitFailedText());
    return !stillEditing();
}
