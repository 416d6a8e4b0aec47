// The chip models the system runs on: one row per model, the one place for what differs by model.
//
// The host reports a chip model number per chip module. Whatever depends on the model itself reads its
// column here: the chip type (by which every chip format and the memory catalogue are laid out, see
// `getChipType`), the family name people see, the size of one L2 modification FIFO record, whether the
// FIFO decode knows the model's records and L2 entries, the family of MAC table programmer, how the
// VLAN translation keys are hashed, and what the chip layer reports the model can do. A model without a row
// is not supported: the agent stops on it
// (`getChipType`), the host harness refuses it, the simulated chip has no FIFO for it.
//
// To add a column: a member of ChipModelRow with a default value, named in the rows that differ from it.
// Rows are designated (".model = 7, ..."), so a row says which column each value is.
//
// Invariants (checked at compile time): models are distinct and below kChipModelSlots; a decodable model
// has FIFO records; chip types are below 0x8000; an ECC view needs the VLAN translation tables; VXLAN needs
// both VLAN translation keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "AsicUtils/AsicTypes.h"

namespace KeldaCentral {

// The family of MAC table programmer a model's modules get.
enum class MacProgrammerFamily : U8 {
  none,     // no MAC table programmer: the MAC state machine stops on the model
  t2,       // catalogued source-hit table with plain, X and Y views
  torrent,  // one catalogued source-hit table
  hx4,      // single- and double-wide L2 tables, uncatalogued hit memory
};

struct ChipModelRow {
  U32 model = 0;
  ChipType_ chipType = 0;
  char const* family = "";
  // Bytes of one record of the L2 modification FIFO; 0: the model has no FIFO record layout.
  U32 fifoRecordBytes = 0;
  // The FIFO decode knows the model's records and L2 entries (model 6 has a chip type but no trunk
  // destination code, so its entries cannot be told apart).
  bool fifoDecodable = false;
  MacProgrammerFamily macProgrammer = MacProgrammerFamily::none;
  // The VLAN_XLATE key is hashed as read (88 bits) rather than shifted left by one (72 bits).
  bool vlanXlateKeyUnshifted = false;
  // The left shift of a packed EGR_VLAN_XLATE key before it is hashed over 56 bits; -1: the model has no
  // egress VLAN translation key (the unicast agent stops on it).
  std::int8_t egrVlanXlateKeyShift = -1;
  // The EGR_VLAN_XLATE key is hashed over 64 bits, shifted by 4 whatever egrVlanXlateKeyShift says.
  bool egrVlanXlateKey64 = false;
  // What the host's chip layer reports of the model in its chip attribute record: the model has the VLAN
  // translation tables the agent programs (VLAN_XLATE, EGR_VLAN_XLATE, the virtual-port, VFI and
  // tag-action tables), and its VLAN_XLATE table is also downloaded through its ECC view.
  bool vlanXlateTables = false;
  bool vlanXlateEccView = false;
  // The chip layer reports the model as VXLAN capable: it has the source virtual-port, VFI and egress VFI
  // tables and both VLAN translation keys, so the agent bridges VLANs into VNIs on it.
  bool vxlan = false;
};

inline constexpr ChipModelRow kChipModels[] = {
    {.model = 2,
     .chipType = 0,
     .family = "TitanChip",
     .fifoRecordBytes = 28,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::t2,
     .egrVlanXlateKeyShift = 1,
     .vlanXlateTables = true,
     .vxlan = true},
    {.model = 3,
     .chipType = 0,
     .family = "TitanChip",
     .fifoRecordBytes = 28,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::t2,
     .vlanXlateTables = true},
    {.model = 4,
     .chipType = 0,
     .family = "TitanChip",
     .fifoRecordBytes = 28,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::t2,
     .egrVlanXlateKeyShift = 1,
     .vlanXlateTables = true,
     .vxlan = true},
    {.model = 5,
     .chipType = 4,
     .family = "TitanChip",
     .fifoRecordBytes = 28,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::t2,
     .egrVlanXlateKeyShift = 0,
     .vlanXlateTables = true,
     .vlanXlateEccView = true,
     .vxlan = true},
    {.model = 6, .chipType = 0, .family = "TitanChip", .fifoRecordBytes = 0, .fifoDecodable = false},
    {.model = 7,
     .chipType = 3,
     .family = "ZurovIradUraz",
     .fifoRecordBytes = 40,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::hx4},
    {.model = 8,
     .chipType = 1,
     .family = "TorrentChip",
     .fifoRecordBytes = 28,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::torrent,
     .vlanXlateKeyUnshifted = true,
     .egrVlanXlateKeyShift = 1,
     .egrVlanXlateKey64 = true,
     .vlanXlateTables = true,
     .vxlan = true},
    {.model = 10,
     .chipType = 2,
     .family = "TorrentChip",
     .fifoRecordBytes = 28,
     .fifoDecodable = true,
     .macProgrammer = MacProgrammerFamily::torrent,
     .vlanXlateKeyUnshifted = true,
     .egrVlanXlateKeyShift = 1,
     .egrVlanXlateKey64 = true,
     .vlanXlateTables = true,
     .vxlan = true},
};

// Models are looked up by number in constant time: the FIFO decode asks per record.
inline constexpr U32 kChipModelSlots = 16;

namespace chipModelDetail {
inline constexpr std::size_t kRows = sizeof kChipModels / sizeof kChipModels[0];
inline constexpr std::array<std::int8_t, kChipModelSlots> kRowOfModel = [] {
  std::array<std::int8_t, kChipModelSlots> a{};
  a.fill(-1);
  for (std::size_t i = 0; i < kRows; ++i) a[kChipModels[i].model] = static_cast<std::int8_t>(i);
  return a;
}();
// The chip type column by model number (-1: no row), for getChipType's one load.
inline constexpr std::array<std::int16_t, kChipModelSlots> kChipTypeOfModel = [] {
  std::array<std::int16_t, kChipModelSlots> a{};
  a.fill(-1);
  for (auto const& row : kChipModels) a[row.model] = static_cast<std::int16_t>(row.chipType);
  return a;
}();
constexpr bool rowsHold() {
  std::size_t mapped = 0;
  for (auto r : kRowOfModel) mapped += r >= 0;
  if (mapped != kRows) return false;  // a model appears twice
  for (auto const& row : kChipModels) {
    if (row.fifoDecodable && row.fifoRecordBytes == 0) return false;
    if (row.chipType > 0x7fff) return false;  // kChipTypeOfModel holds it
    if (row.vlanXlateEccView && !row.vlanXlateTables) return false;
    if (row.vxlan && (!row.vlanXlateTables || row.egrVlanXlateKeyShift < 0)) return false;
  }
  return true;
}
static_assert(
    rowsHold(),
    "chip models must be distinct, below kChipModelSlots, decodable only with records, of chip types "
    "below 0x8000, with an ECC view only with the VLAN translation tables, VXLAN only with both translation "
    "keys");
}  // namespace chipModelDetail

// The row of a chip model; null for a model the system does not support.
constexpr ChipModelRow const* chipModelRow(U32 model) {
  if (model >= kChipModelSlots) return nullptr;
  std::int8_t const i = chipModelDetail::kRowOfModel[model];
  return i < 0 ? nullptr : &kChipModels[i];
}

constexpr bool chipModelSupported(U32 model) { return chipModelRow(model) != nullptr; }

// The supported models for people, in increasing order: "2, 3, 4, 5, 6, 7, 8, 10".
std::string supportedChipModelList();

// Why the agent stops at the first insertion of a chip of this supported model, by its row; null when it
// runs on it. The MAC address state machine makes no programmer for a model without a family, and the
// unicast agent finds no egress VLAN translation key for a model whose chip layer reports the VLAN
// translation tables without one.
constexpr char const* chipModelStopsAgent(ChipModelRow const& row) {
  if (row.macProgrammer == MacProgrammerFamily::none) return "it has no MAC table programmer";
  if (row.vlanXlateTables && row.egrVlanXlateKeyShift < 0)
    return "it has the VLAN translation tables but no egress VLAN translation key";
  return nullptr;
}

// The models the agent runs on, in increasing order: "2, 4, 5, 7, 8, 10".
std::string runnableChipModelList();

}  // namespace KeldaCentral
