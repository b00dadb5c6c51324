#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// Each 16-bit code unit is encoded on its own, so a surrogate pair becomes two
// three-byte sequences.  Returns the bytes written plus one; the byte after the last
// complete sequence is set to zero.
std::size_t WideToUtf8Buffer(char* dest, std::size_t destSize, const char16_t* source, std::size_t count);

QByteArray WideToUtf8String(const QString& text);
