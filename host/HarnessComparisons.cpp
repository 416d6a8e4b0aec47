// The comparisons of software and chips: the MAC tables, the L2MC tables and one multicast group.
#include "DmaMem/DmaMem.h"
#include "HarnessRun.h"
#include "KeldaCentral/KeldaChipType.h"
#include "agent/KeldaL2Agent.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2Helper.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mcast/KeldaL2McastHelper.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaHost {

namespace {

using Call = Harness::Call;

// The members a chip's L2MC entry (or the software's image of it) holds: its front-panel ports by
// interface name, any other bit as "bit <n>", in bit order.
std::string membersText(Kest::PerUnitBitmap const& bmp, std::uint32_t module, std::uint32_t ports) {
  std::string out;
  for (std::uint32_t bit = 0; bit <= OzoTypes::BitmapPosition::bitPosMax; ++bit) {
    if (!bmp.bit(bit)) continue;
    out += (out.empty() ? "" : " ") +
           (bit >= 1 && bit <= ports ? portInterface(module, bit) : "bit " + std::to_string(bit));
  }
  return out.empty() ? "no port" : out;
}

// Entry `id` of the chip's L2MC table (a chip without one: empty).
Kest::PerUnitBitmap chipL2mcBitmap(ChipBank::Held const& held, std::uint32_t id) {
  if (!held.chip->memory("l2Mc") || id >= l2mcEntries(held.spec.model)) return {};
  std::vector<std::uint32_t> words = held.chip->entry("l2Mc", id);
  if (words.empty()) return {};
  KeldaL2::L2McEntry const view(KeldaCentral::getChipType(held.spec.model),
                                reinterpret_cast<std::uint8_t*>(words.data()),
                                static_cast<std::uint16_t>(4 * words.size()), false, 0);
  return view.portBitmap();
}

}  // namespace

std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac> chipMacs(ChipBank::Held const& held) {
  std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac> out;
  ChipSim::L2Table const& table = *held.l2Table;
  std::uint32_t const chipType = KeldaCentral::getChipType(held.spec.model);
  auto read = [&](std::vector<std::uint32_t> w, bool wide, std::uint32_t slot) {
    if (w.empty()) return;
    KeldaL2::L2MemRegId const id = wide ? KeldaL2::l2EntryDwide : KeldaL2::l2Entry;
    auto const p = KeldaL2::L2MemRegInfo::memRegParam(held.spec.model, id);
    std::uint8_t const variant = p ? static_cast<std::uint8_t>(p->version()) : 0;
    ChipSim::L2Table::Key const key = table.keyOf(w.data(), wide);
    KeldaL2::L2Entry const e(chipType, reinterpret_cast<std::uint8_t*>(w.data()),
                             static_cast<std::uint16_t>(4 * w.size()), true, variant);
    ChipMac m;
    m.module = e.moduleId();
    m.port = e.portNum();
    m.trunk = (e.isTValid() && e.t() != 0) || (!e.isTValid() && e.isDestTypeValid() && e.destType() == 1);
    m.tgid = e.tgid();
    m.l2McPtr = e.l2McPtr();
    m.plainPort = ((key.mac >> 40) & 1u) == 0 && !(e.isSrcDiscardValid() && e.srcDiscard() != 0);
    m.slot = slot;
    out[{key.vlanOrVfi, key.mac}] = m;
  };
  for (std::uint32_t slot = 0; slot < table.slots(); ++slot) {
    read(table.entryAt(slot), false, slot);
    if (table.hasWide() && slot % 2 == 0) read(table.entryAt(slot, true), true, slot);
  }
  return out;
}

std::vector<std::string> macDifferences(Call const& c, std::string* why) {
  std::vector<std::string> out;
  KeldaL2::UnicastAgent* unicast = c.agentRunning() ? unicastOf(c.r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    *why = "the agent has no software MAC table";
    return out;
  }
  auto const& shadow = *unicast->macAddrTblShadow();
  auto name = [](std::uint16_t vlan, std::uint64_t mac) {
    return "VLAN " + std::to_string(vlan) + " MAC " + macText(mac);
  };
  // The modules software has (and so wants each entry on), and its queue's word on an entry one lacks.
  Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const helper = unicast->macAddrSmHelper();
  std::uint64_t const wanted = helper && helper->macTblShadow() ? helper->macTblShadow()->modInserted() : 0;
  auto whyNot = [&](Bridging::MacVlanPair const& key, std::uint32_t module) -> std::string {
    Qit::Ptr<KeldaL2::KeldaL2MacQueueMgr> const queue = helper ? helper->macQueueMgr() : nullptr;
    Ozo::OzoMacProgrammer::CmdPtr cmd;
    for (std::uint8_t hw : {Ozo::macHwKeyBridge(), Ozo::macHwKeyVfi(), Ozo::macHwKeyBridgeDwide()}) {
      if (queue && !cmd) cmd = queue->inProgAddrOp(Ozo::MacEntryKey(key, hw));
    }
    auto const* kelda = dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(cmd.ptr());
    if (!kelda || !(kelda->reqBitmap() >> module & 1u)) return "no command for the module";
    Ozo::MacProgramStatus const s = kelda->status();
    if (s == Ozo::macProgramTableFull) return "table full";
    if (s == Ozo::macProgramParityError) return "parity error";
    if (s == Ozo::macProgramInProgress) return "being programmed";
    return "failed";
  };
  for (auto it = shadow.macEntryIteratorConst(); it; ++it) {
    KeldaL2::MacEntry const& e = it.value();
    std::uint16_t const vlan = e.key().vlanId().value();
    std::uint64_t const mac = e.key().macAddr().toU64();
    if (e.pending()) out.push_back("software: " + name(vlan, mac) + " is pending");
    if (e.stale()) out.push_back("software: " + name(vlan, mac) + " is stale");
  }
  for (auto const& [module, held] : c.chips().chips()) {
    auto const onChip = chipMacs(held);
    std::string const at = "module " + std::to_string(module) + ": ";
    for (auto const& [key, m] : onChip) {
      Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(key.second),
                                    Bridging::VlanId::unchecked(key.first));
      KeldaL2::MacEntry const found = shadow.macEntry(k);
      KeldaL2::MacEntry const* e = found.key() == k ? &found : nullptr;
      if (!e || !(e->bitmap() >> module & 1u)) {
        out.push_back(at + name(key.first, key.second) + " is on the chip, not in software" +
                      (e ? " for this module" : ""));
        continue;
      }
      if (!m.plainPort || e->srcDiscard() || e->key().macAddr().isMulticast()) continue;
      bool const same = m.trunk ? (e->trunkPort() && e->trunkId() == m.tgid)
                                : (!e->trunkPort() && e->modId() == m.module && e->port() == m.port);
      if (!same) {
        out.push_back(at + name(key.first, key.second) + " goes to " +
                      (m.trunk ? "trunk " + std::to_string(m.tgid)
                               : "module " + std::to_string(m.module) + " port " + std::to_string(m.port)) +
                      " on the chip, to " + e->intfId().stringValue() + " in software");
      }
    }
    for (auto it = shadow.macEntryIteratorConst(); it; ++it) {
      KeldaL2::MacEntry const& e = it.value();
      std::uint16_t const vlan = e.key().vlanId().value();
      std::uint64_t const mac = e.key().macAddr().toU64();
      if (!(e.bitmap() >> module & 1u)) {
        // Software wants every entry it holds on every module it has: one the module lacks is named with
        // why, as the command queue has it.
        if (e.valid() && !e.pending() && !e.markedForDeletion() && wanted >> module & 1u)
          out.push_back(at + name(vlan, mac) + " not programmed (" + whyNot(e.key(), module) + ")");
        continue;
      }
      if (!onChip.count({vlan, mac}))
        out.push_back(at + name(vlan, mac) + " is in software, not on the chip");
    }
  }
  return out;
}

std::vector<std::string> l2mcDifferences(Call const& c, std::string* why) {
  std::vector<std::string> out;
  KeldaL2::KeldaL2McastHelper* const helper = c.agentRunning() ? mcastHelperOf(c.r.agent) : nullptr;
  if (!helper) {
    *why = "the agent has no multicast group manager";
    return out;
  }
  for (auto it = helper->pendingMcastGroupIteratorConst(); it; ++it)
    out.push_back("software: group " + std::to_string(it.key().value()) + " is pending");
  for (auto const& [module, held] : c.chips().chips()) {
    if (!held.chip->memory("l2Mc")) continue;  // nothing to compare on a chip without an L2MC table
    std::string const at = "module " + std::to_string(module) + ": ";
    Qit::Ptr<KeldaL2::McastChipProgrammer> const p = helper->mcastChipProgrammer(KeldaCentral::ModId(module));
    if (!p) {
      out.push_back(at + "the group manager has no programmer for the chip");
      continue;
    }
    std::uint32_t const entries = l2mcEntries(held.spec.model);
    for (std::uint32_t id = 0; id < entries && id < KeldaL2::MaxL2MulticastGroupsAll(); ++id) {
      Kest::PerUnitBitmap const chip = chipL2mcBitmap(held, id);
      Qit::Ptr<KeldaL2::SingleChipBitmap const> const shadow =
          p->readL2mcEntryFromHwShadow(KeldaL2::McastId(id));
      Kest::PerUnitBitmap const software = shadow ? shadow->bmp() : Kest::PerUnitBitmap();
      if (chip == software) continue;
      out.push_back(at + "group " + std::to_string(id) + " holds " +
                    membersText(chip, module, held.spec.ports) + " on the chip, " +
                    membersText(software, module, held.spec.ports) + " in software");
    }
  }
  return out;
}

std::string mcastGroupFault(Call const& c, McastGroupSpec const& g, std::string* why) {
  KeldaL2::KeldaL2McastHelper* const helper = c.agentRunning() ? mcastHelperOf(c.r.agent) : nullptr;
  auto* top = c.agentRunning() ? dynamic_cast<KeldaL2::KeldaL2Agent*>(c.r.agent.ptr()) : nullptr;
  if (!helper || !top || !top->mcastMacAddrStatus()) {
    *why = "the agent has no multicast group manager";
    return "";
  }
  std::string const name = "VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac);
  Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(g.mac), Bridging::VlanId::unchecked(g.vlan));
  KeldaL2::McastMacAddrInfo const info = top->mcastMacAddrStatus()->mcastMacAddr(key);
  if (info == KeldaL2::McastMacAddrInfo()) return "no entry for " + name + " published";
  std::int64_t const id = info.mcastId();
  std::string const group = "group " + std::to_string(id) + " (" + name + ")";
  if (g.id && *g.id != id) return name + " published with group " + std::to_string(id);
  if (id < 0 || !helper->hwMcastGrpEntry(KeldaL2::McastId(id))) return group + " is not programmed";
  std::string faults;
  auto fault = [&](std::string const& f) { faults += (faults.empty() ? "" : "; ") + f; };
  for (auto const& [module, held] : c.chips().chips()) {
    std::string const at = "module " + std::to_string(module) + ": ";
    auto const macs = chipMacs(held);
    auto const mac = macs.find({g.vlan, g.mac});
    if (mac == macs.end()) {
      fault(at + name + " is not in the chip's L2 table");
    } else if (mac->second.l2McPtr != id) {
      fault(at + name + " points at group " + std::to_string(mac->second.l2McPtr) + " on the chip");
    }
    if (!held.chip->memory("l2Mc")) continue;  // a model without an L2MC table in the catalogue
    Kest::PerUnitBitmap want;
    for (auto const& intf : g.interfaces) {
      for (std::uint32_t port = 1; port <= held.spec.ports; ++port) {
        if (intf == portInterface(module, port)) want.bitSet(port);
      }
    }
    Kest::PerUnitBitmap const have = chipL2mcBitmap(held, static_cast<std::uint32_t>(id));
    if (!(have == want)) {
      fault(at + group + " holds " + membersText(have, module, held.spec.ports) + " on the chip, expected " +
            membersText(want, module, held.spec.ports));
    }
  }
  return faults;
}

}  // namespace KeldaHost
