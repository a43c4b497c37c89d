#pragma once

#include <array>

// The antennas of the demo root's ANTENNA.TXT, for the antenna simulator and
// for tests that send frames to a monitor running on the demo root.
//
// Entries 0..7: unit 1, antennas 1..8, lofts 1..8.
// Entries 8..11: unit 2, antennas 1..4, lofts 9..12.
// Entry 12: unit 2, antenna 5, loft 99, which is not in table Hok (the loft
// grid shows "NO ANTENNA" for it, but arrivals there still count).
// Entries 13..63: unused (UnitNo 0, IDHok 0, AntennaNo 0).

namespace zpvdb::demo {

struct Antenna
{
    int unitNo;
    int antennaNo;
    int idHok;
};

inline constexpr std::array<Antenna, 13> AntennasInUse{{
    {1, 1, 1},
    {1, 2, 2},
    {1, 3, 3},
    {1, 4, 4},
    {1, 5, 5},
    {1, 6, 6},
    {1, 7, 7},
    {1, 8, 8},
    {2, 1, 9},
    {2, 2, 10},
    {2, 3, 11},
    {2, 4, 12},
    {2, 5, 99},
}};

inline constexpr int LoftCount = 12;      // Hok rows, IDHok 1..12
inline constexpr int LoftWithoutRow = 99; // named by the last antenna only
inline constexpr int DefaultPigeonCount = 300;

} // namespace zpvdb::demo
