#pragma once
// Bigger towns made from a stage map, to watch how the game's cost grows with the town: the map's
// streets repeated side by side and one above the other, the trucks and the rivals' fallback spot kept
// once, and the pedestrians scaled with the area (as many per spawner, arriving as many times faster).
#include <string>
#include <vector>

namespace bench {

// How a scale lays the map out: columns across (x) and rows up (z).
struct TownGrid {
    int across = 1;
    int up = 1;
};
// 1: the map itself; 2: two side by side; 4: two by two; 8: four by two; other scales: as square as the
// factors allow (across >= up).
TownGrid GridFor(int scale);

// The map's rows repeated grid.across x grid.up times inside one outer wall. The truck bays 'T' stay only
// in the bottom row's first copy that is nearest the middle, the 'N' cell only in the copy nearest the
// middle of the town. False with err set when the rows have no outer wall to take off.
bool TileMapRows(const std::vector<std::string>& rows, TownGrid grid, std::vector<std::string>& out,
                 std::string& err);

// A content folder under dir that is the game's content with stage `stage` replaced by its town tiled for
// `scale` (links to everything else). False with err set on any failure.
bool WriteScaledContent(const std::string& contentDir, const std::string& dir, int stage, int scale,
                        std::string& err);

} // namespace bench
