#pragma once

#include <QString>
#include <QtGlobal>

// The texts the network device windows show for a device's status.

// The operating state of a state word with a single set bit; "Unbekannter Zustand" else.
QString deviceStateText(qint32 state);
// Seconds as hours, minutes and seconds, "hh:mm:ss".
QString buildStringFromTimeValue(qint32 seconds);
// A packed ACE value as "m.mmeEE".
QString buildStringFromAceValue(quint32 packed);
