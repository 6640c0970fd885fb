// What a grid command leaves behind (the cells, the selection, the clipboard), so that a key
// and the menu command it stands for can be compared on the same start.
#pragma once

#include <string>
#include <vector>

#include "platform/Grid.h"

namespace gridstate {

struct GridState {
  std::vector<std::vector<std::string>> cells;
  platform::GridRect selection;
  std::string clipboard;
  bool operator==(const GridState&) const = default;
};

inline GridState StateOf(const platform::StringGrid& grid, const std::string& clipboard) {
  GridState state{{}, grid.Selection(), clipboard};
  for (int r = 0; r < grid.RowCount(); ++r) state.cells.push_back(grid.Rows(r));
  return state;
}

}  // namespace gridstate
