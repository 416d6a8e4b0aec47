/*
 * Appends to a chip layout the memory regions of a fixed list of tables, taking each one's address
 * and size from the shared geometry descriptions for the given chip model.
 */
#include "chipsim/CmdRingTables.h"

#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2ViewGeometry.h"

namespace ChipSim {

// Only appends: regions already in the layout stay, and a second call on the same layout would
// list the tables twice.
void addCmdRingTables(ChipLayout& layout, std::uint32_t chipModel) {
  struct Table {
    char const* name;
    KeldaL2::Geometry const& geometry;
  };
  static Table const tables[] = {
      {"sourceVp", KeldaL2::geometry::sourceVp},
      {"vfi", KeldaL2::geometry::vfi},
      {"egrVfi", KeldaL2::geometry::egrVfi},
      {"vlanXlate", KeldaL2::geometry::vlanXlate},
      {"vlanXlateEcc", KeldaL2::geometry::vlanXlateEcc},
      {"egrVlanXlate", KeldaL2::geometry::egrVlanXlate},
      {"egrVlanXlateEcc", KeldaL2::geometry::egrVlanXlateEcc},
      {"ingVtap", KeldaL2::geometry::ingVtap},
      {"egrVtap", KeldaL2::geometry::egrVtap},
  };
  U32 const chipType = KeldaCentral::getChipType(chipModel);
  for (Table const& t : tables) {
    U32 addr = 0;
    U8 accType = 0;
    U8 dstBlk = 0;
    // A table with no S-channel address for this chip type is left out; the others have their
    // address parts filled in here, before the region below uses them.
    if (!KeldaL2::geometrySchanAddress(t.geometry, chipType, 0, addr, accType, dstBlk, 0, 0, 0)) continue;
    layout.memories.push_back({t.name, dstBlk, accType, addr,
                               KeldaL2::geometryEntries(t.geometry, chipType, 0),
                               KeldaL2::geometryWidth(t.geometry, chipType, 0)});
  }
}

}  // namespace ChipSim
