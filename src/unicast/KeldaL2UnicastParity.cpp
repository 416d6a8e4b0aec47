// The unicast agent's parity repair: a parity or ECC error in an entry of one of the command ring's tables
// is repaired by downloading the whole table from its shadow to the module; for the two VLAN translation
// tables the chip's memory-write parity check is switched off and the damaged entry cleared through the
// table's ECC view first.
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2EgrVlanXlateCtrl.h"
#include "chip/KeldaL2EgrVlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateDbgCtrl0.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "common/KeldaL2HwLogMessages.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaL2 {

#define KELDA_UNICAST_TRACE(level, text) QTRACE(unicastAgentTrace(), level, text)

namespace {

constexpr char const* kSignature =
    "virtual void KeldaL2::UnicastAgent::handleParityEvent(const Ozo::ParityEvent::Key&)";

// The tables this agent repairs, by the parity reporting's table number.
enum class Repair { evtap, ivtap, vfi, egrVfi, sourceVp, vlanXlate, egrVlanXlate, none };
enum class Gate { none, vxlan, vlanXlate };

struct Case {
  Repair repair;
  Gate gate;
  char const* trace;
};

Case parityCase(std::uint32_t tableId) {
  switch (tableId) {
    case 1119:
      return {Repair::evtap, Gate::none, " Calling evtapTable "};
    case 3361:
      return {Repair::ivtap, Gate::none, " Calling ivtapTable "};
    case 8004:
      return {Repair::vfi, Gate::vxlan, " Calling vfiTable "};
    case 1108:
      return {Repair::egrVfi, Gate::none, " Calling egrVfiTable "};
    case 7507:
      return {Repair::sourceVp, Gate::vxlan, " Calling sourceVpTable "};
    case 8039:
    case 8044:
    case 8046:
      return {Repair::vlanXlate, Gate::vlanXlate, " Calling vlan_xlate "};
    case 1122:
    case 1124:
    case 1125:
      return {Repair::egrVlanXlate, Gate::vlanXlate, " Calling egr_vlan_xlate "};
    default:
      return {Repair::none, Gate::none, " Default case "};
  }
}

// The register of one step with its memory-write parity check switched off.
struct GuardRegister {
  bool present;
  std::uint32_t addr;
  std::uint8_t accType;
  std::uint8_t dstBlk;
  std::uint32_t value;
};

template <class View>
GuardRegister guardRegister(ChipType_ chipType) {
  GuardRegister r{false, 0, 0, 0, 0};
  std::uint32_t image = 0;
  View view(chipType, reinterpret_cast<U8*>(&image), 4, false, 0);
  if (view.isDisableSbusMemwrParityCheckValid()) view.disableSbusMemwrParityCheckIs(1);
  r.value = image;
  r.present = View::getSchanAddress(chipType, 0, r.addr, r.accType, r.dstBlk, 0, 0, 0);
  return r;
}

// Where the ECC view of one step lies on the chip type (none on chip types 0 and 3).
struct EccView {
  bool present;
  std::uint32_t addr;
  std::uint8_t accType;
  std::uint8_t dstBlk;
  std::uint32_t entries;
  std::uint32_t words;
};

template <class View>
EccView eccView(ChipType_ chipType) {
  EccView v{false, 0, 0, 0, 0, 0};
  v.present = View::getSchanAddress(chipType, 0, v.addr, v.accType, v.dstBlk, 0, 0, 0);
  if (v.present) {
    v.entries = View::entries(chipType, 0);
    v.words = View::tableWidth(chipType, 0);
  }
  return v;
}

}  // namespace

void UnicastAgent::handleParityEvent(Ozo::ParityEvent::Key const& key) {
  KELDA_UNICAST_TRACE(8, kSignature << " key: " << key);
  if (!fcsd()) return;
  if (fcsd()->parityEvent(key) == Ozo::ParityEvent()) return;
  if (!cmdRingManager()) return;
  KeldaCentral::ModId const modId(key.modId);  // above 64: the range error
  // An event that names no module, or a module that has gone, has no chip to repair.
  if (modId.isNull() || !sysStatus() || !sysStatus()->modInfoIteratorConst().isMemberOf(modId) ||
      !fcsd()->modInfoCacheIteratorConst().isMemberOf(modId)) {
    KELDA_UNICAST_TRACE(0, kSignature << " key: " << key << " names no present module: dropped");
    return;
  }
  KeldaCentral::ModuleInfo const record = fcsd()->modInfoCache(modId);
  KELDA_UNICAST_TRACE(2, "modId: " << modId.value() << " chipInfo(): " << record.chipInfo);

  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  KeldaCentral::ChipInfo const chipInfoCopy = sysStatus()->modInfo(modId).chipInfo;
  KeldaCentral::ChipAttributes const* chip = KeldaCentral::keldaAttributes()->chip(record.chipInfo);
  bool const vxlanGate = aggr->vxlanSupported() && chip->vxlanSupported();
  bool const vlanXlateGate = aggr->vlanXlateSupported() && chip->vlanXlateTable();

  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(record.chipInfo.chipModel);
  QIT_ASSERT_TEXT(row, "unsupported chip type");
  ChipType_ const chipType = row->chipType;
  SchanAccelSm& accel = *cmdRingManager()->schanAccelSm();

  Case const c = parityCase(key.tableId);
  KELDA_UNICAST_TRACE(8, kSignature << c.trace);
  if (c.repair == Repair::none) return;
  if ((c.gate == Gate::vxlan && !vxlanGate) || (c.gate == Gate::vlanXlate && !vlanXlateGate)) return;

  std::uint32_t const module = modId.value();
  switch (c.repair) {
    case Repair::evtap:
      accel.bulkDownload(module, cmdRingManager()->evtapTable());
      break;
    case Repair::ivtap:
      accel.bulkDownload(module, cmdRingManager()->ivtapTable());
      break;
    case Repair::vfi:
      accel.bulkDownload(module, cmdRingManager()->vfiTable());
      break;
    case Repair::egrVfi:
      accel.bulkDownload(module, cmdRingManager()->egrVfiTable());
      break;
    case Repair::sourceVp:
      accel.bulkDownload(module, cmdRingManager()->sourceVpTable());
      break;
    case Repair::vlanXlate:
      if (!repairVlanXlateParity(key, chipType, chipInfoCopy, false)) return;
      accel.bulkDownload(module, cmdRingManager()->vlanXlateTable(module));
      break;
    case Repair::egrVlanXlate:
      if (!repairVlanXlateParity(key, chipType, chipInfoCopy, true)) return;
      accel.bulkDownload(module, cmdRingManager()->egrVlanXlateTable(module));
      break;
    case Repair::none:
      return;
  }

  Ozo::ParityEvent const event = fcsd()->parityEvent(key);
  if (event == Ozo::ParityEvent() || !event.logCorrection) return;
  logParityCorrected(sysStatus()->modInfo(modId).chipName, static_cast<int>(key.tableId),
                     static_cast<int>(key.entryIndex));
}

bool UnicastAgent::repairVlanXlateParity(Ozo::ParityEvent::Key const& key, std::uint32_t chipType,
                                         KeldaCentral::ChipInfo const& chipInfo, bool egress) {
  ChipType_ const type = static_cast<ChipType_>(chipType);
  GuardRegister const reg =
      egress ? guardRegister<EgrVlanXlateCtrl>(type) : guardRegister<VlanXlateDbgCtrl0>(type);
  EccView const ecc = egress ? eccView<EgrVlanXlateEccEntry>(type) : eccView<VlanXlateEccEntry>(type);
  bool const eccShadow = !egress && cmdRingManager()->chipInfo().chipModel == 5;
  // The entry number counts in fours on the tables that report a damaged entry by its quarter; one beyond
  // the ECC view would clear an entry of another memory, so the event is refused before anything is written.
  std::uint64_t const eccEntry =
      std::uint64_t(key.entryIndex) * ((key.tableId == 8046 || key.tableId == 1125) ? 4u : 1u);
  if (ecc.present && !eccShadow && eccEntry >= ecc.entries) {
    KELDA_UNICAST_TRACE(0, "handleParityEvent"
                               << " key: " << key << " ECC entry " << eccEntry << " beyond the ECC view's "
                               << ecc.entries << " entries: not repaired");
    return false;
  }
  QIT_ASSERT_TEXT(reg.present, "populated");
  KeldaCentral::ModId const modId(key.modId);
  cmdRingManager()->schanAccelSm()->programReg32(
      RegWriteParam(Qit::Name(egress ? "EGR_VLAN_XLATE_CONTROL" : "VLAN_XLATE_DBGCTRL_0"), modId, reg.accType,
                    reg.dstBlk, reg.addr, 0, reg.value));
  if (!ecc.present) return true;
  std::uint32_t const module = modId.value();
  if (eccShadow) {
    KELDA_UNICAST_TRACE(8, "handleParityEvent"
                               << ", doing bulk download on vlanXlateEccTable");
    cmdRingManager()->schanAccelSm()->bulkDownload(module, cmdRingManager()->vlanXlateEccTable(module));
    return true;
  }
  auto const batch = schanCmdsFactory(KeldaCentral::CmdsType(egress ? 56 : 55), 0);
  std::uint32_t const hver = KeldaCentral::keldaAttributes()->chip(chipInfo)->hver();
  KeldaCentral::ModuleInfo const info = sysStatus()->modInfo(modId);
  if (info.coprocessor.empty()) {
    // Without a coprocessor nothing reaches the module: the entry is left to the table download.
    KELDA_UNICAST_TRACE(0, "handleParityEvent"
                               << " key: " << key << " module has no coprocessor: entry not cleared");
    return true;
  }
  KeldaCentral::SchanCmdParam const param(SchanAccel::Fapmask(std::uint64_t(1) << module));
  auto const cmd = KeldaCentral::writeMemSchanCmdFactory(hver, param, ecc.accType, ecc.dstBlk,
                                                         ecc.addr + static_cast<std::uint32_t>(eccEntry));
  for (std::uint32_t i = 0; i < 4 * ecc.words; ++i) cmd->dataIs(i, 0);
  batch->cmdEnq(cmd.ptr());
  cmdRingManager()->schanAccelSm()->cmdBatchEnqIs(batch.ptr());
  return true;
}

}  // namespace KeldaL2
