#pragma once

#include <functional>

// "Übernehmen" of an editor window: the manager's commit, under the wait cursor while the
// database may keep it waiting; a failure is told.  True when the window closes: the commit
// ended the editing phase.  False when the database took nothing of it (another program's
// lock, a write it refused): the phase with the person's entries stays for another try, or
// for "Abbrechen"; the message tells a lock, which passes, from a refusal, which does not.
bool commitAndSayWhetherToClose(const std::function<bool()>& commit,
                                const std::function<bool()>& stillEditing);
