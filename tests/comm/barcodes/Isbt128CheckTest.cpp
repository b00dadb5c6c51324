#include "comm/LegacyDataProcessing.h"

#include <gtest/gtest.h>

// Expected flags worked out by hand.  MOD 37-2 over the 13 characters behind "=": the
// digits count 0-9, A-Z count 10-35; for each character p := (p + value) * 2 mod 37,
// starting from p = 0; the check value is (38 - p) mod 37 and the two flag digits carry
// it as 60 plus the value.
//
// A999914123456: A=10 -> 20; 9 -> 58 = 21; 9 -> 60 = 23; 9 -> 64 = 27; 9 -> 72 = 35;
//   1 -> 72 = 35; 4 -> 78 = 4; 1 -> 10; 2 -> 24; 3 -> 54 = 17; 4 -> 42 = 5; 5 -> 20;
//   6 -> 52 = 15.  Check (38 - 15) mod 37 = 23, flags 83.
// G123417654321: G=16 -> 32; 1 -> 66 = 29; 2 -> 62 = 25; 3 -> 56 = 19; 4 -> 46 = 9;
//   1 -> 20; 7 -> 54 = 17; 6 -> 46 = 9; 5 -> 28; 4 -> 64 = 27; 3 -> 60 = 23; 2 -> 50 = 13;
//   1 -> 28.  Check 10, flags 70.
// W000012000001: W=32 -> 64 = 27; 0 -> 54 = 17; 0 -> 34; 0 -> 68 = 31; 0 -> 62 = 25;
//   1 -> 52 = 15; 2 -> 34; 0 -> 31; 0 -> 25; 0 -> 13; 0 -> 26; 0 -> 15; 1 -> 32.
//   Check 6, flags 66.
// 1234524000007 (a digit in front): 1 -> 2; 2 -> 8; 3 -> 22; 4 -> 52 = 15; 5 -> 40 = 3;
//   2 -> 10; 4 -> 28; 0 -> 56 = 19; 0 -> 38 = 1; 0 -> 2; 0 -> 4; 0 -> 8; 7 -> 30.
//   Check 8, flags 68.
// A999924000004: as above to 9 -> 35; 2 -> 74 = 0; 4 -> 8; 0 -> 16; 0 -> 32; 0 -> 64 = 27;
//   0 -> 54 = 17; 0 -> 34; 4 -> 76 = 2.  Check 36, flags 96: the largest.
// A999924000078: ... 0 -> 17 as before; 7 -> 48 = 11; 8 -> 38 = 1.  Check 37 mod 37 = 0,
//   flags 60: the smallest.
// O999914123456 would carry 95 (O=24 -> 48 = 11; 9 -> 40 = 3; 9 -> 24; 9 -> 66 = 29;
//   9 -> 76 = 2; 1 -> 6; 4 -> 20; 1 -> 42 = 5; 2 -> 14; 3 -> 34; 4 -> 76 = 2; 5 -> 14;
//   6 -> 40 = 3; check 35), but the letter O is not allowed there; nor is a lower-case
//   letter, which would count 36 and give 63.
TEST(Isbt128Check, DonationNumbersAndTheirFlags)
{
    struct Case
    {
        const char* name;
        QByteArray barcode;
        bool valid;
    };
    const Case cases[] = {
        {"letter in front", "=A99991412345683", true},
        {"another letter", "=G12341765432170", true},
        {"mostly zeros", "=W00001200000166", true},
        {"digit in front", "=123452400000768", true},
        {"check value 36", "=A99992400000496", true},
        {"check value 0", "=A99992400007860", true},

        {"flags below 60", "=A99991412345659", false},
        {"flags one off", "=A99991412345684", false},
        {"flags of another number", "=G12341765432183", false},
        {"letter O in front", "=O99991412345695", false},
        {"lower-case letter in front", "=a99991412345663", false},
        {"letter in the serial part", "=A999X1412345679", false},
        {"letter in the flags", "=A9999141234568A", false},
        {"no equals sign", "A999914123456830", false},
        {"fifteen characters", "=A9999141234583", false},
        {"seventeen characters", "=A999914123456830", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkBagCodeISBT128(c.barcode), c.valid);
    }
}
