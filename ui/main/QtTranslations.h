#pragma once

// Qt's own dialogs and standard buttons (file and print dialogs, "Abbrechen") speak German:
// Qt's German translations as the system installs them.  False when they are not there; the
// dialogs then keep Qt's English.
bool installQtTranslations();
