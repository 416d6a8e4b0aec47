// The layout of a simulated chip of a given model, taken from the plug-in's chip memory catalogue.
//
// Every catalogued layer-2 memory of the model becomes a memory of the chip (named as the catalogue names
// it, "l2Entry", "l2Mc", ...), and the catalogued registers (the L2 bulk control, FIFO enable and hardware
// aging registers, the VLAN translation control registers) become registers, so the chip answers at
// exactly the addresses the system's commands use. The command-ring tables follow (chipsim/CmdRingTables.h).
// So does, on the models whose MAC programmers clear it by address (chip type 3), the uncatalogued hit
// state memory (hitStateMemory: one word per L2 table entry). A memory the model lacks is simply not there.
#pragma once

#include <cstdint>
#include <string_view>

#include "chipsim/ChipLayout.h"

namespace ChipSim {

inline constexpr std::string_view hitStateMemory = "l2HitState";

ChipLayout catalogueLayout(std::uint32_t chipModel);

// A chip configuration for a module of a model, with the catalogue's layout.
struct ChipConfig;
ChipConfig catalogueChipConfig(std::uint32_t modId, std::uint32_t chipModel, std::uint32_t hver);

}  // namespace ChipSim
