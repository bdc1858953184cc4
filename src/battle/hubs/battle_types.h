#pragma once
// The battle objects the hubs pass around, declared ahead of their own headers (towers,
// monsters, grid blocks and road points are defined with the board and its objects).
class Tower;
class Monster;
class Block;
namespace AStar {
class Point;
}  // namespace AStar
