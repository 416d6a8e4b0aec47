// The central chip library's command types and table ids of command-ring work.
//
// A command type (CmdsType, 0 to 163) tags every batch a command ring carries with the kind of work it
// does, so the completion handler knows how to treat it; a table id (TableId) names the shadow table a
// command writes. Both are open 32-bit enumerations: any number converts, the ones the system uses are
// named below. They print and read as decimal numbers.
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Strep.h"

namespace KeldaCentral {

enum CmdsType : std::uint32_t {
  cmdsTypeSourceVp = 43,
  cmdsTypeVfi = 44,
  cmdsTypeEgrVfi = 45,
  cmdsTypeVlanXlate = 46,
  cmdsTypeVlanXlateVxlanDip = 47,
  cmdsTypeEgrVlanXlate = 48,
  cmdsTypeEgrVlanXlateVxlanDvp = 49,
  cmdsTypeEgrVlanXlateDvpVfi = 50,
  cmdsTypeEgrVlanXlateVxlanVfi = 51,
  cmdsTypeIvtap = 53,
  cmdsTypeEvtap = 54,
  cmdsTypeVlanXlateEcc = 55,
  cmdsTypeEgrVlanXlateEcc = 56,
  cmdsTypeRegisterWrite = 82,
  cmdsTypeSourceVpBulk = 125,
  cmdsTypeVfiBulk = 126,
  cmdsTypeEgrVfiBulk = 127,
  cmdsTypeVlanXlateBulk = 128,
  cmdsTypeEgrVlanXlateBulk = 129,
  cmdsTypeIvtapBulk = 131,
  cmdsTypeEvtapBulk = 132,
};
inline constexpr std::uint32_t cmdsTypeMax = 164;  // command types run from 0 to 163

enum TableId : std::uint32_t {
  tableIdSourceVp = 55,
  tableIdVfi = 56,
  tableIdEgrVfi = 57,
  tableIdVlanXlate = 58,
  tableIdEgrVlanXlate = 59,
  tableIdIvtap = 60,
  tableIdEvtap = 61,
};

inline std::ostream& operator<<(std::ostream& os, CmdsType t) { return os << static_cast<std::uint32_t>(t); }
inline std::ostream& operator<<(std::ostream& os, TableId t) { return os << static_cast<std::uint32_t>(t); }

}  // namespace KeldaCentral
