#pragma once

#include "data/ProgramErrorHandlerClass.h"

#include <QString>

// The messages of the user manager's codes, as the user window and the automatic user
// import show them; `fileName` is the file that an import read, named by the codes that
// concern a file; the too-short password's message names the configured least length.
// Lines are joined by CR LF.
QString userManagerErrorText(const TProgramErrorObject& error, const QString& fileName = QString(),
                             int minPasswordLength = 0);

// An editor's commit that could not write everything.
QString commitFailedText();
// A commit the database refused for another cause than a lock: nothing was stored.
QString commitRefusedText(int errorCode);

// The messages of the product manager's codes, as the product window shows them.
QString productManagerErrorText(const TProgramErrorObject& error);
// The same for an old product file's import; `fileName` is the file that was read.  Products
// of the file whose barcode or name was taken are left out, which the message says.
QString productImportErrorText(const TProgramErrorObject& error, const QString& fileName);

// The messages of the bag-schedule file's codes (110003, 110004), whose detail names the
// file; other codes get the general text.
QString bagScheduleErrorText(const TProgramErrorObject& error);

// The messages of the result-code manager's codes and of the database's codes when a code's
// history is read; other codes get the general text.
QString resultCodeManagerErrorText(const TProgramErrorObject& error);

// The messages of the instrument manager's codes; other codes get the general text.
QString instrumentManagerErrorText(const TProgramErrorObject& error);

