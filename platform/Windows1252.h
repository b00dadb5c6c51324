#pragma once

#include <QByteArray>
#include <QString>

// Texts of files, fingerprints and messages between programs are 8-bit Windows-1252.
// Qt 6 has no codec for it, so the table lives here.

QString fromWindows1252(const QByteArray& bytes);
QString fromWindows1252(const char* data, qsizetype size);

// A character that Windows-1252 cannot hold becomes '?'.
QByteArray toWindows1252(const QString& text);
// The same bytes appended.
void appendWindows1252(QByteArray& bytes, const QString& text);

bool isWindows1252Representable(const QString& text);
