#pragma once

#include "racetypes.h"
#include "result.h"

class QPagedPaintDevice;

// The three lists of a release: the clocking list (the arrival grid, in
// order of arrival), the basketing list and the missing-pigeons list (the
// pigeon grid, every pigeon of the release whatever the screen filters).

namespace zpv {

class GridModel;
class ListPage;
class RaceState;

// Page geometry shared by every list, in millimetres.
namespace listlayout {
inline constexpr double FirstLineY = 20;
inline constexpr double LineStep = 3.5;
inline constexpr double BottomRoom = 10; // a line below H - 10 starts a new page
inline constexpr double HeadingY = 2;
inline constexpr double ColumnHeadingY = 15;
inline constexpr double RuleY = 19;
inline constexpr double Margin = 10;
inline constexpr double BodySize = 9;
inline constexpr double HeadingSize = 12;
inline constexpr auto Font = "Arial";
} // namespace listlayout

enum class ReleaseListKind
{
    Clocking = 0,  // "Clocked Pigeons"
    Missing = 1,   // "Pigeons Not Returned"
    Basketing = 2, // "Basketting-list"
};

// The two heading lines at the top of every page: the release point and
// `title` at the left, release time and date at the right.
void printPageTitle(ListPage &page, const QString &placeName, const QString &title,
                    const QString &losTijd, const QString &datum);

// The clocking list of `arrivalGrid` (grid rows from the bottom up, which is
// the order of arrival).
void PrintClockingList(ListPage &page, const GridModel &arrivalGrid, const ReleaseInfo &release);
// The missing-pigeons list (`Missing`) or the basketing list of
// `pigeonGrid`, the fancier taken from `pigeons`.
void PrintPigeonList(ListPage &page, bool Missing, const GridModel &pigeonGrid,
                     const PigeonList &pigeons, const ReleaseInfo &release);

// Prints the list `kind` of the current release of `state` on `device`:
// the grids are filled from the state as the main window fills them, with
// every pigeon. Nothing of the state or its files changes.
Result printReleaseList(ReleaseListKind kind, const RaceState &state, QPagedPaintDevice &device);

} // namespace zpv
