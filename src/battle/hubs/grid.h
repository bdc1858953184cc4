#pragma once
// A fixed-size board grid indexed [column, row]. Every read is bounds-checked: a cell outside
// the grid reads as none.
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class Grid {
 public:
  Grid(int columns, int rows)
      : columns_(columns > 0 ? columns : 0), rows_(rows > 0 ? rows : 0),
        cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Contains(int column, int row) const { return column >= 0 && row >= 0 && column < columns_ && row < rows_; }

  // The cell, or null outside the grid.
  T* At(int column, int row) { return Contains(column, row) ? &cells_[Index(column, row)] : nullptr; }
  const T* At(int column, int row) const { return Contains(column, row) ? &cells_[Index(column, row)] : nullptr; }
  // The cell's value, or an empty value outside the grid.
  T Get(int column, int row) const { return Contains(column, row) ? cells_[Index(column, row)] : T{}; }
  // Writes inside the grid; false (nothing written) outside.
  bool Set(int column, int row, T value) {
    if (!Contains(column, row)) return false;
    cells_[Index(column, row)] = std::move(value);
    return true;
  }
  // Every cell back to an empty value.
  void Clear() {
    for (auto& c : cells_) c = T{};
  }

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(row);
  }
  int columns_;
  int rows_;
  std::vector<T> cells_;
};
