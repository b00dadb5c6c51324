#pragma once

#include <QStringView>

// Whether a file name taken from a file, the configuration or the database may be used
// inside the folder it is meant for: not empty, neither "." nor "..", and without a path
// separator ('/' or '\', which names in files and the database may carry), so it can
// neither climb out of the folder nor name an absolute path.
bool isPlainFileName(QStringView name);
