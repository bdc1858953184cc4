#pragma once
// Board constants: the tower grid and the road grid.

namespace Define {

// Tower grid and road grid.
inline constexpr int GridWidth = 33;
inline constexpr int GridHeight = 21;
inline constexpr int ValidGridWidth = 30;
inline constexpr int PerGridWidth = 40;
inline constexpr int PerGridHeight = 40;
inline constexpr int PerSideLength = 40;
inline constexpr int RoadGridWidth = 132;
inline constexpr int RoadGridHeight = 84;
inline constexpr int RoadPerGridWidth = 10;
inline constexpr int RoadPerGridHeight = 10;

}  // namespace Define
