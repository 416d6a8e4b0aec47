/*
 * Keeps one cell id for the whole process and builds cell paths from it.
 */
#include "AgentBase/Cell.h"

#include <string>

namespace Cell {
namespace {
int& idRef() {
  static int id = 1;
  return id;
}
}  // namespace

int cellId() { return idRef(); }
void cellIdIs(int id) { idRef() = id; }

Qit::String8 path(Qit::String8 const& relativePath, int cell) {
  // With the process's id at 2, cell 0 gives "cell/2/..." and cell 5 gives "cell/5/...".
  int id = cell == 0 ? cellId() : cell;
  return "cell/" + std::to_string(id) + "/" + relativePath;
}

}  // namespace Cell
