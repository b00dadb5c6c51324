#pragma once

#include <QString>

// What the program says before it ends on a fatal error of its start.
inline const QString fatalEnd = QStringLiteral("Da in der Startphase des Programms schwerwiegende Fehler\r\n"
                                               "aufgetreten sind, muss das Programm jetzt beendet werden.");
