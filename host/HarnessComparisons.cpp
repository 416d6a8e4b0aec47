// The comparisons of software and chips: the MAC tables, the L2MC tables, one multicast group, and the
// command-ring and egress-mask tables.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "DmaMem/DmaMem.h"
#include "HarnessRun.h"
#include "KeldaCentral/HwTableBase.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Ozo/OzoMulticast.h"
#include "chip/KeldaL2EntryFormats.h"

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
    m.vpg = e.isVpgValid() ? e.vpg() : 0;
    m.vfiKey = key.keyType == 3 && e.isVpgValid() && e.destType() == 2;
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
  KeldaL2::MacTableFace const* table = c.agentRunning() ? macTableOf(c.r.agent) : nullptr;
  if (!table) {
    *why = "the agent has no software MAC table";
    return out;
  }
  KeldaL2::MacTableFace const& shadow = *table;
  auto name = [](std::uint16_t vlan, std::uint64_t mac) {
    return "VLAN " + std::to_string(vlan) + " MAC " + macText(mac);
  };
  // The modules software has (and so wants each entry on), and its queue's word on an entry one lacks.
  std::uint64_t const wanted = shadow.programmedModules().value_or(0);
  auto whyNot = [&](Bridging::MacVlanPair const& key, std::uint32_t module) -> std::string {
    std::optional<Ozo::MacProgramStatus> const status = shadow.commandStatus(key, module);
    if (!status) return "no command for the module";
    Ozo::MacProgramStatus const s = *status;
    if (s == Ozo::macProgramTableFull) return "table full";
    if (s == Ozo::macProgramParityError) return "parity error";
    if (s == Ozo::macProgramInProgress) return "being programmed";
    return "failed";
  };
  // An entry no module has taken yet stays pending in software; one whose command a module refused (a full
  // bucket, a parity error, a failed write) is named on that module with why, not as pending.
  auto refusedBy = [&](KeldaL2::MacEntry const& e, std::uint32_t module) {
    if (!e.pending() || e.bitmap() >> module & 1u || !(wanted >> module & 1u)) return false;
    std::string const why = whyNot(e.key(), module);
    return why != "no command for the module" && why != "being programmed";
  };
  shadow.forEachMacEntry([&](KeldaL2::MacEntry const& e) {
    std::uint16_t const vlan = e.key().vlanId().value();
    std::uint64_t const mac = e.key().macAddr().toU64();
    bool refused = false;
    for (auto const& [module, held] : c.chips().chips()) refused = refused || refusedBy(e, module);
    if (e.pending() && !refused) out.push_back("software: " + name(vlan, mac) + " is pending");
    if (e.stale()) out.push_back("software: " + name(vlan, mac) + " is stale");
  });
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
      // A host behind a remote VTEP goes to the VTEP's virtual port, one behind a VXLAN edge to the edge's:
      // both are keyed by VFI, on the chip as in software (a VFI-keyed entry to a port, as every entry on
      // chips forwarding through VFIs, has no virtual port).
      bool const vxlanForm = e->keyType() == 3 && e->vpg() != 0;
      if (vxlanForm || m.vfiKey || Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(e->intfId())) {
        if (!m.vfiKey) {
          out.push_back(at + name(key.first, key.second) + " goes to " +
                        (m.trunk ? "trunk " + std::to_string(m.tgid)
                                 : "module " + std::to_string(m.module) + " port " + std::to_string(m.port)) +
                        " on the chip, to " + e->intfId().stringValue() + " virtual port " +
                        std::to_string(e->vpg()) + " in software");
        } else if (!vxlanForm || m.vpg != e->vpg()) {
          out.push_back(
              at + name(key.first, key.second) + " goes to virtual port " + std::to_string(m.vpg) +
              " (keyed by VFI) on the chip, to " + e->intfId().stringValue() +
              (vxlanForm ? " virtual port " + std::to_string(e->vpg()) : std::string(" (keyed by VLAN)")) +
              " in software");
        }
        continue;
      }
      bool const same = m.trunk ? (e->trunkPort() && e->trunkId() == m.tgid)
                                : (!e->trunkPort() && e->modId() == m.module && e->port() == m.port);
      if (!same) {
        out.push_back(at + name(key.first, key.second) + " goes to " +
                      (m.trunk ? "trunk " + std::to_string(m.tgid)
                               : "module " + std::to_string(m.module) + " port " + std::to_string(m.port)) +
                      " on the chip, to " + e->intfId().stringValue() + " in software");
      }
    }
    shadow.forEachMacEntry([&, module = module](KeldaL2::MacEntry const& e) {
      std::uint16_t const vlan = e.key().vlanId().value();
      std::uint64_t const mac = e.key().macAddr().toU64();
      if (!(e.bitmap() >> module & 1u)) {
        // Software wants every entry it holds on every module it has: one the module lacks is named with
        // why, as the command queue has it.
        if (e.valid() && (!e.pending() || refusedBy(e, module)) && !e.markedForDeletion() &&
            wanted >> module & 1u)
          out.push_back(at + name(vlan, mac) + " not programmed (" + whyNot(e.key(), module) + ")");
        return;
      }
      if (!onChip.count({vlan, mac}))
        out.push_back(at + name(vlan, mac) + " is in software, not on the chip");
    });
  }
  return out;
}

std::vector<std::string> l2mcDifferences(Call const& c, std::string* why, std::vector<std::string>* kept) {
  std::vector<std::string> out;
  KeldaL2::McastGroupFace const* const groups = c.agentRunning() ? mcastGroupsOf(c.r.agent) : nullptr;
  if (!groups) {
    *why = "the agent has no multicast group manager";
    return out;
  }
  for (std::uint32_t id : groups->pendingGroups())
    out.push_back("software: group " + std::to_string(id) + " is pending");
  // The groups the chips' multicast MAC entries point at: a freed group's entry is forwarded by nothing
  // else, so it differs from software only where one still points at it.
  std::set<std::uint32_t> pointedAt;
  for (auto const& [module, held] : c.chips().chips())
    for (auto const& [key, mac] : chipMacs(held))
      if (!mac.plainPort) pointedAt.insert(mac.l2McPtr);
  for (auto const& [module, held] : c.chips().chips()) {
    if (!held.chip->memory("l2Mc")) continue;  // nothing to compare on a chip without an L2MC table
    std::string const at = "module " + std::to_string(module) + ": ";
    if (!groups->programsModule(module)) {
      out.push_back(at + "the group manager has no programmer for the chip");
      continue;
    }
    std::uint32_t const entries = l2mcEntries(held.spec.model);
    for (std::uint32_t id = 0; id < entries && id < groups->groupIds(); ++id) {
      Kest::PerUnitBitmap const chip = chipL2mcBitmap(held, id);
      Kest::PerUnitBitmap const software = groups->l2mcMeant(module, id);
      if (chip == software) continue;
      if (groups->groupFreed(id) && !pointedAt.count(id)) {
        if (kept) kept->push_back(at + "group " + std::to_string(id));
        continue;
      }
      out.push_back(at + "group " + std::to_string(id) + " holds " +
                    membersText(chip, module, held.spec.ports) + " on the chip, " +
                    membersText(software, module, held.spec.ports) + " in software");
    }
  }
  return out;
}

std::string mcastGroupFault(Call const& c, McastGroupSpec const& g, std::string* why) {
  KeldaL2::McastGroupFace const* const groups = c.agentRunning() ? mcastGroupsOf(c.r.agent) : nullptr;
  Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(g.mac), Bridging::VlanId::unchecked(g.vlan));
  std::optional<KeldaL2::McastMacAddrInfo> const published =
      groups ? groups->publishedMcastMac(key) : std::nullopt;
  if (!published) {
    *why = "the agent has no multicast group manager";
    return "";
  }
  std::string const name = "VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac);
  KeldaL2::McastMacAddrInfo const info = *published;
  if (info == KeldaL2::McastMacAddrInfo()) return "no entry for " + name + " published";
  std::int64_t const id = info.mcastId();
  std::string const group = "group " + std::to_string(id) + " (" + name + ")";
  if (g.id && *g.id != id) return name + " published with group " + std::to_string(id);
  if (id < 0 || !groups->groupProgrammed(static_cast<std::uint32_t>(id))) return group + " is not programmed";
  std::string faults;
  auto fault = [&](std::string const& f) { faults += (faults.empty() ? "" : "; ") + f; };
  // Each member named, as the front-panel ports the chips must hold for it: a port itself, a LAG its
  // member ports as the run has them; one that is no port of a chip present is named.
  std::map<std::uint32_t, std::set<std::uint32_t>> wanted;  // ports by module
  for (std::string const& intf : g.interfaces) {
    auto const lag = c.r.lags.find(intf);
    std::vector<std::string> const ports =
        lag == c.r.lags.end() ? std::vector<std::string>{intf} : lag->second.members;
    for (std::string const& port : ports) {
      unsigned module = 0, number = 0;
      char rest = 0;
      ChipSpec const* const spec = std::sscanf(port.c_str(), "Ethernet%u/%u%c", &module, &number, &rest) == 2
                                       ? c.chips().spec(module)
                                       : nullptr;
      std::string const of = port == intf ? port : port + " (of " + intf + ")";
      if (!spec)
        fault(of + " is a port of no chip present");
      else if (number < 1 || number > spec->ports)
        fault("module " + std::to_string(module) + ": " + of + " is no port of the chip (ports 1 to " +
              std::to_string(spec->ports) + ")");
      else
        wanted[module].insert(number);
    }
  }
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
    for (std::uint32_t port : wanted[module]) want.bitSet(port);
    Kest::PerUnitBitmap const have = chipL2mcBitmap(held, static_cast<std::uint32_t>(id));
    if (!(have == want)) {
      // Each member the chip lacks, and each port it holds besides, by name.
      Kest::PerUnitBitmap lacks, besides;
      for (std::uint32_t bit = 0; bit <= OzoTypes::BitmapPosition::bitPosMax; ++bit) {
        if (want.bit(bit) && !have.bit(bit)) lacks.bitSet(bit);
        if (have.bit(bit) && !want.bit(bit)) besides.bitSet(bit);
      }
      std::string named;
      if (!(lacks == Kest::PerUnitBitmap())) named += "lacks " + membersText(lacks, module, held.spec.ports);
      if (!(besides == Kest::PerUnitBitmap()))
        named += (named.empty() ? "" : ", ") + std::string("holds ") +
                 membersText(besides, module, held.spec.ports) + " besides";
      fault(at + group + " holds " + membersText(have, module, held.spec.ports) + " on the chip, expected " +
            membersText(want, module, held.spec.ports) + " (" + named + ")");
    }
  }
  return faults;
}

}  // namespace KeldaHost

namespace KeldaHost {

namespace {

// The field table of one entry format, as a comparison reads it: its rows and the layout column of each
// chip type (variant 0; -1: no layout).
struct FieldTable {
  KeldaL2::FieldRow const* rows;
  int count;
  int column[KeldaL2::kChipTypes];
};

template <class Format>
FieldTable fieldTable() {
  FieldTable t{Format::fields, Format::fieldCount, {}};
  for (int type = 0; type < KeldaL2::kChipTypes; ++type) {
    KeldaL2::ChipLayouts const& l = Format::chips[type];
    t.column[type] = l.any;
    for (int i = 0; l.any < 0 && i < l.count; ++i) {
      if (l.variant[i] == 0) t.column[type] = l.column[i];
    }
  }
  return t;
}

using Words = std::vector<std::uint32_t>;

std::uint32_t bitOf(Words const& w, std::uint32_t bit) {
  return bit / 32 < w.size() ? (w[bit / 32] >> (bit % 32)) & 1u : 0;
}

// A field's value: a decimal number up to 64 bits, hexadecimal beyond.
std::string fieldValue(Words const& w, KeldaL2::FieldPos p) {
  if (p.width <= 64) {
    std::uint64_t v = 0;
    for (std::uint32_t b = 0; b < p.width; ++b) v |= std::uint64_t(bitOf(w, p.offset + b)) << b;
    return std::to_string(v);
  }
  std::string hex;
  for (int nibble = (p.width + 3) / 4 - 1; nibble >= 0; --nibble) {
    std::uint32_t d = 0;
    for (std::uint32_t b = 0; b < 4 && nibble * 4u + b < p.width; ++b)
      d |= bitOf(w, p.offset + nibble * 4 + b) << b;
    if (hex.empty() && d == 0 && nibble > 0) continue;
    hex += "0123456789abcdef"[d];
  }
  return "0x" + hex;
}

bool sameBits(Words const& a, Words const& b, KeldaL2::FieldPos p) {
  for (std::uint32_t i = 0; i < p.width; ++i) {
    if (bitOf(a, p.offset + i) != bitOf(b, p.offset + i)) return false;
  }
  return true;
}

// The fields in which the chip's entry and software's differ, as "newOvid 20 on the chip, 30 in software",
// joined by ", ". A field that holds a smaller differing field (an overlay such as a whole key) is left to
// that field; bits no field names are told as words.
std::string fieldDifferences(FieldTable const& t, std::uint32_t chipType, Words const& chip,
                             Words const& sw) {
  int const column = chipType < KeldaL2::kChipTypes ? t.column[chipType] : -1;
  std::vector<KeldaL2::FieldRow const*> differ;
  if (column >= 0) {
    for (int f = 0; f < t.count; ++f) {
      KeldaL2::FieldPos const p = t.rows[f].pos[column];
      if (p.present() && !sameBits(chip, sw, p)) differ.push_back(&t.rows[f]);
    }
  }
  auto holds = [&](KeldaL2::FieldPos a, KeldaL2::FieldPos b) {
    return a.width > b.width && a.offset <= b.offset && b.offset + b.width <= a.offset + a.width;
  };
  std::string out;
  for (KeldaL2::FieldRow const* f : differ) {
    KeldaL2::FieldPos const p = f->pos[column];
    bool const overlay = std::any_of(differ.begin(), differ.end(), [&](KeldaL2::FieldRow const* o) {
      return o != f && holds(p, o->pos[column]);
    });
    if (overlay) continue;
    out += std::string(out.empty() ? "" : ", ") + f->name + " " + fieldValue(chip, p) + " on the chip, " +
           fieldValue(sw, p) + " in software";
  }
  if (!out.empty()) return out;
  for (std::size_t i = 0; i < std::max(chip.size(), sw.size()); ++i) {
    std::uint32_t const a = i < chip.size() ? chip[i] : 0;
    std::uint32_t const b = i < sw.size() ? sw[i] : 0;
    if (a == b) continue;
    char text[96];
    std::snprintf(text, sizeof text, "word %zu 0x%08x on the chip, 0x%08x in software", i, a, b);
    out += std::string(out.empty() ? "" : ", ") + text;
  }
  return out;
}

// The format that reads an entry of a table, by the key or entry type the entry holds.
FieldTable const& formatOf(std::string const& table, std::uint32_t chipType, Words const& w) {
  static FieldTable const vlanXlate = fieldTable<KeldaL2::VlanXlateEntryFormat>();
  static FieldTable const vxlanDip = fieldTable<KeldaL2::VlanXlateVxlanDipEntryFormat>();
  static FieldTable const egrVlanXlate = fieldTable<KeldaL2::EgrVlanXlateEntryFormat>();
  static FieldTable const egrVxlanVfi = fieldTable<KeldaL2::EgrVlanXlateVxlanVfiEntryFormat>();
  static FieldTable const egrDvpVfi = fieldTable<KeldaL2::EgrVlanXlateDvpVfiEntryFormat>();
  static FieldTable const sourceVp = fieldTable<KeldaL2::SourceVpEntryFormat>();
  static FieldTable const vfi = fieldTable<KeldaL2::VfiEntryFormat>();
  static FieldTable const egrVfi = fieldTable<KeldaL2::EgrVfiEntryFormat>();
  static FieldTable const ingVtap = fieldTable<KeldaL2::IngVtapEntryFormat>();
  static FieldTable const egrVtap = fieldTable<KeldaL2::EgrVtapEntryFormat>();
  std::uint32_t const type = w.empty() ? 0 : (w[0] >> 1) & 0x1fu;  // both tables' type starts at bit 1
  if (table == "vlanXlate") return type == 18 ? vxlanDip : vlanXlate;
  if (table == "egrVlanXlate") {
    if ((type & 0xf) == 8) return egrVxlanVfi;
    if ((type & 0xf) == 12 && egrDvpVfi.column[chipType < KeldaL2::kChipTypes ? chipType : 0] >= 0)
      return egrDvpVfi;
    return egrVlanXlate;
  }
  if (table == "sourceVp") return sourceVp;
  if (table == "vfi") return vfi;
  if (table == "egrVfi") return egrVfi;
  if (table == "ingVtap") return ingVtap;
  return egrVtap;
}

bool allZero(Words const& w) {
  return std::all_of(w.begin(), w.end(), [](std::uint32_t x) { return x == 0; });
}

Words chipWords(ChipSim::Chip const& chip, ChipSim::MemoryRegion const& region, std::uint32_t index) {
  Words scratch(region.entryWords);
  std::uint32_t const* w = chip.entryWords(region, index, scratch.data());
  return w ? Words(w, w + region.entryWords) : Words(region.entryWords, 0);
}

// A SOURCE_VP entry withdrawn from software alone stays on the chips by design (no frame is classified by
// it, and the next owner of the index overwrites it): a chip entry that this process's shadow has written
// and then cleared, and that waits for no chip, is listed in `kept` rather than as a difference.
void shadowDifferences(KeldaCentral::HwTableBase const& t, std::string const& table, std::uint32_t module,
                       ChipSim::Chip const& chip, ChipSim::MemoryRegion const& region,
                       std::vector<std::string>& out, std::vector<std::string>& kept) {
  std::string const at = "module " + std::to_string(module) + ": " + table + " ";
  std::uint32_t const chipType = KeldaCentral::getChipType(chip.chipModel());
  auto const* multi = dynamic_cast<KeldaCentral::HwTableBaseMultiChip const*>(&t);
  auto const* single = dynamic_cast<KeldaCentral::HwTableBaseSingleChip const*>(&t);
  std::uint32_t const entries = std::min(t.maxEntries(), region.entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    bool const pending = (multi && multi->pendingFapmask(i) >> module & 1u) || (single && single->pending(i));
    if (pending) out.push_back(at + std::to_string(i) + " is pending in software");
    Words const onChip = chipWords(chip, region, i);
    std::uint32_t const* image = reinterpret_cast<std::uint32_t const*>(t.entry(i));
    Words const sw(image, image + t.entrySzWords());
    Words chipCut = onChip;
    chipCut.resize(std::max(onChip.size(), sw.size()), 0);
    Words swCut = sw;
    swCut.resize(chipCut.size(), 0);
    if (chipCut == swCut) continue;
    if (allZero(swCut)) {
      if (table == "sourceVp" && !pending && !t.isEntryValid(i) && t.transactionId(i) != 0)
        kept.push_back(at + std::to_string(i));
      else
        out.push_back(at + std::to_string(i) + " is on the chip, not in software");
    } else if (allZero(chipCut)) {
      out.push_back(at + std::to_string(i) + " is in software, not on the chip");
    } else {
      out.push_back(at + std::to_string(i) + " " +
                    fieldDifferences(formatOf(table, chipType, swCut), chipType, chipCut, swCut));
    }
  }
}

Kest::PerUnitBitmap chipEgrMask(ChipSim::Chip const& chip, ChipSim::MemoryRegion const& region,
                                std::uint32_t index) {
  Words w = chipWords(chip, region, index);
  KeldaL2::EgressMaskEntry const view(KeldaCentral::getChipType(chip.chipModel()),
                                      reinterpret_cast<std::uint8_t*>(w.data()),
                                      static_cast<std::uint16_t>(4 * w.size()), false, 0);
  return view.egressMask();
}

// What a chip's egress masks must hold for the MLAG configuration the run has published: a frame from a
// port of the peer link (the port itself, or each member of the peer-link LAG as the run has it now) that
// sits on another chip is held back from this chip's MLAG interface ports, and so is one indexed by the
// table's last entry, which the helper reserves as a peer-link index on every chip; every other entry
// holds nothing. The chip indexes by its own ports per module, as it does when it forwards.
struct EgrMaskIntent {
  std::map<std::uint32_t, Kest::PerUnitBitmap> masks;  // index -> ports (absent: none)
};

EgrMaskIntent egrMaskIntent(Call const& c, std::uint32_t module, ChipSim::Chip const& chip,
                            std::uint32_t entries) {
  EgrMaskIntent out;
  Harness::Run const& r = c.r;
  std::set<std::string> peerLink;
  std::string const link = r.mlagStatus ? r.mlagStatus->peerLinkIntf().stringValue() : std::string();
  if (!link.empty()) {
    auto const lag = r.lags.find(link);
    if (lag == r.lags.end())
      peerLink.insert(link);
    else
      peerLink.insert(lag->second.members.begin(), lag->second.members.end());
  }
  std::set<std::string> mlagPorts;
  for (auto const& [name, ports] : r.mlagInterfaces) mlagPorts.insert(ports.begin(), ports.end());
  auto const& chips = c.chips().chips();
  auto const own = chips.find(module);
  Kest::PerUnitBitmap drop;
  if (own != chips.end()) {
    for (std::uint32_t port = 1; port <= own->second.spec.ports; ++port)
      if (mlagPorts.count(portInterface(module, port))) drop.bitSet(port);
  }
  if (drop == Kest::PerUnitBitmap()) return out;
  std::uint32_t const perModule = chip.portsPerModule();
  if (entries == 0 || perModule == 0) return out;
  if ((entries - 1) / perModule != module) out.masks[entries - 1] = drop;
  for (auto const& [other, held] : chips) {
    if (other == module) continue;
    for (std::uint32_t port = 1; port <= held.spec.ports; ++port) {
      if (!peerLink.count(portInterface(other, port))) continue;
      std::uint32_t const index = (other * perModule + port) % 65536;
      if (index < entries) out.masks[index] = drop;
    }
  }
  return out;
}

// The source an egress mask index stands for, as the chip indexes it.
std::string sourceText(Call const& c, ChipSim::Chip const& chip, std::uint32_t index, std::uint32_t entries) {
  if (index + 1 == entries) return "the reserved last index";
  std::uint32_t const perModule = chip.portsPerModule();
  if (perModule == 0) return "index " + std::to_string(index);
  std::uint32_t const module = index / perModule;
  std::uint32_t const port = index % perModule;
  auto const held = c.chips().chips().find(module);
  if (held != c.chips().chips().end() && port >= 1 && port <= held->second.spec.ports)
    return portInterface(module, port);
  return "module " + std::to_string(module) + " port " + std::to_string(port);
}

}  // namespace

std::vector<std::string> tableDifferences(Call const& c, std::vector<std::string> const& tables,
                                          std::string* why, std::vector<std::string>* kept) {
  std::vector<std::string> out;
  std::vector<std::string> keptHere;
  if (!kept) kept = &keptHere;
  KeldaL2::AgentFaces const* const faces = c.agentRunning() ? facesOf(c.r.agent) : nullptr;
  KeldaL2::CmdRingFace const* ring = faces ? faces->cmdRing() : nullptr;
  KeldaL2::EgrMaskFace const* mlag = faces ? faces->egrMasks() : nullptr;
  bool const wantsRing =
      std::any_of(tables.begin(), tables.end(), [](auto const& t) { return t != "egrMask"; });
  bool const wantsMask = std::find(tables.begin(), tables.end(), "egrMask") != tables.end();
  if ((wantsRing && !ring) || (wantsMask && !mlag)) {
    *why = wantsRing && !ring ? "the agent has no command ring" : "the agent has no MLAG helper";
    return out;
  }
  for (auto const& [module, held] : c.chips().chips()) {
    ChipSim::Chip const& chip = *held.chip;
    for (std::string const& table : tables) {
      std::string memory = table;
      for (AgreeTable const& t : kAgreeTables) {
        if (table == t.name) memory = t.memory;
      }
      if (table == "egrMask") {
        ChipSim::MemoryRegion const* region = chip.memory(memory);
        if (!region) continue;  // the model has no egress mask table
        std::map<std::uint32_t, std::uint32_t> const unprogrammed = mlag->unprogrammedModules();
        auto const other = unprogrammed.find(module);
        if (other != unprogrammed.end()) {
          out.push_back("module " + std::to_string(module) + ": egrMask not programmed (chip model " +
                        std::to_string(other->second) + ", not the MLAG helper's " +
                        std::to_string(mlag->chipModel()) + ")");
          continue;
        }
        std::string const at = "module " + std::to_string(module) + ": egrMask ";
        EgrMaskIntent const intent = egrMaskIntent(c, module, chip, region->entries);
        for (std::uint32_t i = 0; i < region->entries; ++i) {
          Kest::PerUnitBitmap const software = mlag->egrMask(module, i);
          Kest::PerUnitBitmap const onChip = chipEgrMask(chip, *region, i);
          if (onChip != software) {
            out.push_back(at + std::to_string(i) + " holds " + membersText(onChip, module, held.spec.ports) +
                          " on the chip, " + membersText(software, module, held.spec.ports) + " in software");
            continue;
          }
          auto const wanted = intent.masks.find(i);
          Kest::PerUnitBitmap const want =
              wanted == intent.masks.end() ? Kest::PerUnitBitmap() : wanted->second;
          if (onChip == want) continue;
          out.push_back(at + std::to_string(i) + " holds " + membersText(onChip, module, held.spec.ports) +
                        " on the chip and in software, where frames from " +
                        sourceText(c, chip, i, region->entries) + " must be held back from " +
                        membersText(want, module, held.spec.ports));
        }
        continue;
      }
      bool eccView = false;
      KeldaCentral::HwTableBase const* shadow = ring->tableShadow(table, module, &eccView);
      if (eccView) memory = "vlanXlateEcc";
      ChipSim::MemoryRegion const* region = chip.memory(memory);
      if (!region) continue;  // the model has no such table
      if (!shadow) {
        out.push_back("module " + std::to_string(module) + ": " + table + " has no shadow in software");
        continue;
      }
      shadowDifferences(*shadow, table, module, chip, *region, out, *kept);
    }
  }
  return out;
}

std::map<std::string, std::uint64_t> tableCounts(
    ChipSim::Chip const& chip, std::map<std::string, ChipSim::Chip::MemoryWrites> const* since) {
  std::map<std::string, std::uint64_t> out;
  for (AgreeTable const& t : kAgreeTables) {
    std::string const name = t.name;
    ChipSim::MemoryRegion const* region = chip.memory(t.memory);
    ChipSim::Chip::MemoryWrites writes = chip.memoryWrites(t.memory);
    if (since) {
      auto const before = since->find(name);
      if (before != since->end()) {
        writes.single -= before->second.single;
        writes.bulk -= before->second.bulk;
      }
    }
    std::uint64_t entries = 0;
    if (region) {
      Words scratch(region->entryWords);
      for (std::uint32_t i = 0; i < region->entries; ++i) {
        std::uint32_t const* w = chip.entryWords(*region, i, scratch.data());
        if (w && !std::all_of(w, w + region->entryWords, [](std::uint32_t x) { return x == 0; })) ++entries;
      }
    }
    out[name + "Entries"] = entries;
    out[name + "Writes"] = writes.single;
    out[name + "BulkWrites"] = writes.bulk;
  }
  return out;
}

}  // namespace KeldaHost
