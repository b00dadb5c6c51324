/*
 * Builds the barcode reader's menu: six captioned groups of fixed barcodes, made from zero-padded
 * numbered series, a run of bag numbers and a fixed special-purpose list.
 */
#include "virtual/velocor/Zf_Type.h"

namespace Velocor {

namespace {

// prefix + the numbers first..last in three digits: USR000, USR001, ...
QStringList numbered(const QString& prefix, int first, int last)
{
    // Both ends are inclusive, and first > last gives an empty list. Example: PRG with 1..3 gives
    // PRG001, PRG002, PRG003. The width of 3 is a minimum, so 1000 would print with four digits.
    QStringList barcodes;
    for (int n = first; n <= last; ++n)
        barcodes.append(prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    return barcodes;
}

QStringList bagBarcodes()
{
    QStringList barcodes;
    // Gives the fifteen numbers 41220001 to 41220015.
    for (int n = 1; n <= 15; ++n)
        barcodes.append(QString::number(41220000 + n));
    return barcodes;
}

} // namespace

// Built anew on each call. buildBarcodeReader turns each group into a submenu, in this order.
QList<tBarcodeGroup> barcodeMenuGroups()
{
    return {
        {QStringLiteral("User ID"), numbered(QStringLiteral("USR"), 0, 8)},
        {QStringLiteral("Process ID"), numbered(QStringLiteral("PRG"), 1, 8)},
        {QStringLiteral("Blood bag ID"), bagBarcodes()},
        {QStringLiteral("Run result codes"), numbered(QStringLiteral("RRC"), 1, 4)},
        {QStringLiteral("Blood bag result code"), numbered(QStringLiteral("BRC"), 1, 4)},
        {QStringLiteral("Special purpose"),
         {QStringLiteral("ABBR"), QStringLiteral("ENDE"), QStringLiteral("NONE"), QStringLiteral("PTMP"),
          QStringLiteral("TEST"), QStringLiteral("WDHL")}},
    };
}

} // namespace Velocor
