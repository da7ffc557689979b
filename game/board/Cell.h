// A position on the board, named: column and row, both counted from 0. Row -1 is the start line
// below the board and row `rows` the goal line beyond it; neither holds a tile.
#pragma once

namespace Varnok {

struct Cell {
  int col = 0;
  int row = 0;
  friend bool operator==(Cell, Cell) = default;
  // The neighbour one step away in a direction of travel: up is the next row, right the next
  // column.
  Cell Up() const { return {col, row + 1}; }
  Cell Down() const { return {col, row - 1}; }
  Cell Left() const { return {col - 1, row}; }
  Cell Right() const { return {col + 1, row}; }
};

// "(col 2, row 3)", into a log line or any output stream.
template <class Out>
Out& operator<<(Out& out, Cell c) {
  out << "(col " << c.col << ", row " << c.row << ")";
  return out;
}

}  // namespace Varnok
