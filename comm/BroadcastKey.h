#pragma once

#include <QtGlobal>

// The kinds of message that the main program, Bridgmar and Velocor send each other.
// 100-130 run between the main program and Bridgmar, 200-220 between Bridgmar and Velocor;
// 140 goes from the network road to the touch-screen programs it started; 150 from a second
// start of the main program to the one that runs.
enum class BroadcastKey : quint32
{
    InterfaceGreeting = 100, // Bridgmar's handle, decimal
    InterfaceAccepted = 101, // the greeting was taken
    InterfaceGone = 102,     // forget the interface handle (nobody sends it)
    StartCentrifuges = 110,  // bus addresses, decimal, comma-separated
    EndCentrifuges = 111,     // empty: all; or the bus addresses of those to end
    CentrifugesStarted = 112, // the start round for 110 is over; the addresses it started
    BusTelegram = 120,        // STX, telegram, ETX
    BusAnswer = 121,          // framed answer, or a single ACK or ENQ
    EndInterface = 130,       // end all centrifuges, then Bridgmar
    EndDeviceProgram = 140,   // to every program, taken by those this sender started
    ShowRunningProgram = 150, // bring the main window to the front
    CentrifugeGreeting = 200, // Velocor's handle, decimal
    CentrifugeAccepted = 201, // text: ordinal in the start round; number: bus address
    CentrifugeClosing = 202,  // the closing Velocor's bus address, decimal
    CentrifugeClosed = 203,   // closing noted
    CentrifugeTelegram = 210, // address in two hex digits, command letter, arguments
    CentrifugeAnswer = 211,   // address in two hex digits, answer letter, answer data
    EndCentrifuge = 220,
};
