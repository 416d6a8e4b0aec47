// The host's cell library: which cell (supervisor slot) this process runs in, and the paths of the cell's
// own records in the state database ("cell/<id>/..."). The cell id is 1 unless the host sets another.
#pragma once

#include "Qit/Types.h"

namespace Cell {

int cellId();
void cellIdIs(int id);

// The state-database path of `relativePath` in cell `cell`; 0 names this process's cell:
// path("stage/shutdown/progress", 0) is "cell/1/stage/shutdown/progress".
Qit::String8 path(Qit::String8 const& relativePath, int cell);

}  // namespace Cell
