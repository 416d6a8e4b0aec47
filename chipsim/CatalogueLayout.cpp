#include "chipsim/CatalogueLayout.h"

#include <algorithm>

#include "KeldaCentral/KeldaChipModels.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/Chip.h"
#include "chipsim/CmdRingTables.h"

namespace ChipSim {

namespace {

bool isRegister(KeldaL2::L2MemRegId id) {
  switch (id) {
    case KeldaL2::l2BulkControlReg:
    case KeldaL2::l2FifoEnableReg:
    case KeldaL2::l2HwAgingReg:
    case KeldaL2::vlanXlateControl0:
    case KeldaL2::egrVlanXlateCtrl:
      return true;
    default:
      return false;
  }
}

}  // namespace

ChipLayout catalogueLayout(std::uint32_t chipModel) {
  ChipLayout layout;
  for (std::uint32_t n = 0; n < KeldaL2::l2MemRegMax; ++n) {
    auto const id = static_cast<KeldaL2::L2MemRegId>(n);
    auto const p = KeldaL2::L2MemRegInfo::memRegParam(chipModel, id);
    if (!p) continue;
    if (isRegister(id)) {
      layout.registers.push_back({KeldaL2::stringValue(id), p->dstBlk(), p->accType(), p->startAddr(),
                                  p->entryWords() > 1 ? 2u : 1u});
    } else {
      layout.memories.push_back({KeldaL2::stringValue(id), p->dstBlk(), p->accType(), p->startAddr(),
                                 p->maxEntries(), p->entryWords()});
    }
  }
  // A record that starts inside a memory declared before it (the bulk images at the bulk memory + 1..3)
  // ends where that memory ends: the chip has no entries past it.
  auto& mems = layout.memories;
  for (std::size_t i = 0; i < mems.size(); ++i) {
    for (std::size_t c = 0; c < i; ++c) {
      auto const& o = mems[c];
      auto& m = mems[i];
      if (o.dstBlk == m.dstBlk && o.accType == m.accType && m.startAddr >= o.startAddr &&
          m.startAddr - o.startAddr < o.entries)
        m.entries = std::min(m.entries, o.entries - (m.startAddr - o.startAddr));
    }
  }
  // The hit state of the models whose programmers clear it by address (one word per L2 table entry),
  // which the catalogue does not hold.
  auto const* row = KeldaCentral::chipModelRow(chipModel);
  auto const l2 = KeldaL2::L2MemRegInfo::memRegParam(chipModel, KeldaL2::l2Entry);
  if (row != nullptr && row->macProgrammer == KeldaCentral::MacProgrammerFamily::hx4 && l2) {
    layout.memories.push_back({std::string(hitStateMemory), KeldaL2::hx4HitSaDstBlk, KeldaL2::hx4HitSaAccType,
                               KeldaL2::hx4HitSaAddress, l2->maxEntries(), KeldaL2::hx4HitSaEntryBytes / 4u});
  }
  addCmdRingTables(layout, chipModel);
  return layout;
}

ChipConfig catalogueChipConfig(std::uint32_t modId, std::uint32_t chipModel, std::uint32_t hver) {
  ChipConfig c;
  c.modId = modId;
  c.chipModel = chipModel;
  c.hver = hver;
  c.layout = catalogueLayout(chipModel);
  return c;
}

}  // namespace ChipSim
