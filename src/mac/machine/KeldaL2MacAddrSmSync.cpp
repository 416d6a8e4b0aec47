// The MAC address state machine's whole-table work: the download of the software MAC table to chip
// modules (one that came up, one that needs a forced resync after a repair, all of them at the end of
// start-up), and the MAC entries of multicast groups.
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Prefetch.h"
#include "Qit/Trace.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

std::string hex(std::uint64_t v) {
  std::ostringstream os;
  os << std::hex << v;
  return os.str();
}

// The interfaces a download found to exist, each with the port form of its first unicast add. Asked once
// per entry, so found by the address of the id's one copy of its name (two ids are equal exactly when they
// share it), without reading the name: a small open-addressing table, which stays in the cache (a table
// has a few interfaces under many entries), grown at half full.
class KnownIntfs {
 public:
  struct Known {
    bool hasForm = false;
    KeldaPortForm form;
  };
  Known* find(Nexo::IntfId const& intf) {
    std::string const* const name = &intf.stringValue();
    for (std::size_t i = home(name);; i = (i + 1) & mask()) {
      if (slots_[i].name == name) return &slots_[i].known;
      if (slots_[i].name == nullptr) return nullptr;
    }
  }
  // Adds an interface not yet known.
  Known& add(Nexo::IntfId const& intf) {
    if ((size_ + 1) * 2 > slots_.size()) {
      std::vector<Slot> old(slots_.size() * 2);
      old.swap(slots_);
      for (Slot const& s : old)
        if (s.name != nullptr) place(s.name) = s;
    }
    ++size_;
    Slot& s = place(&intf.stringValue());
    s.name = &intf.stringValue();
    return s.known;
  }

 private:
  struct Slot {
    std::string const* name = nullptr;
    Known known;
  };
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(std::string const* name) const {
    std::uint64_t const h = std::uint64_t(reinterpret_cast<std::uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask();
  }
  // The free slot where `name` goes.
  Slot& place(std::string const* name) {
    std::size_t i = home(name);
    while (slots_[i].name != nullptr) i = (i + 1) & mask();
    return slots_[i];
  }
  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::size_t size_ = 0;
};

}  // namespace

// ---- download ----

void MacAddrSm::syncMacTbl(std::uint64_t reqBitmap, bool forceResync) {
  if (reqBitmap == 0) return;
  QTRACE(macTrace(), 5,
         "syncMacTbl"
             << " Start syncing mac table to module "
             << " forceResync: " << (forceResync ? 1 : 0) << " reqBitmap: 0x" << hex(reqBitmap));
  std::uint32_t count = 0;
  if (macTblShadow()) {
    // The command's VXLAN information and key of an entry. Queueing a command changes neither the table
    // nor what the key depends on (the chip model, the virtual ports' interfaces), so an entry's key,
    // worked out a few turns early for the prefetch, is still its key on its own turn. The keys are
    // written in place, field by field, into a ring of slots (this entry's and the next ones'): a key
    // copied whole through the stack is read back as wider words than it was written in, and each such
    // load waits.
    struct CmdKey {
      VxlanInfo vxlInfo;
      Ozo::MacEntryKey key;
    };
    // Asked once for the walk: queueing changes no chip model.
    bool const plainKeys = plainBridgeKeys();
    auto const cmdKeyInto = [this, plainKeys](CmdKey& k, MacEntry const& entry) {
      k.vxlInfo = entry.keyType() == vfiKeyType
                      ? VxlanInfo(static_cast<std::uint16_t>(entry.vfi() & 0xffff), entry.vpg())
                      : VxlanInfo();
      k.key =
          Ozo::MacEntryKey(entry.key(), hwTypeForMacEntry(k.vxlInfo, entry.key().macAddr(), entry.intfId(),
                                                          [plainKeys] { return plainKeys; }));
    };
    // Each interface is looked up once. The form's look-up traces at level 8, so it is handed on only
    // while that level is not formatted.
    KnownIntfs known;
    bool const carryForm = !macTrace().formats(8);
    // The queue takes up to one command per entry: its collections are made that large once. The shadow's
    // entries are fetched `kAhead` entries before their turn (most sit alone in their bucket, far from the
    // entry before), and the queue's key-map memory for an entry's key `kKeyAhead` entries before its
    // turn (that entry fetched by then): for a large table each is a cache miss, and the key map's takes
    // longer than one entry's turn.
    constexpr int kAhead = 6;
    constexpr unsigned kKeyAhead = 3;
    constexpr unsigned kKeySlots = kKeyAhead + 1;
    KeldaL2MacQueueMgr* const queue = macQueueMgr().ptr();
    if (queue) queue->addrOpReserve(macTblShadow()->tbl()->macEntrySize());
    CmdKey keys[kKeySlots];
    bool keyKnown[kKeySlots] = {};
    unsigned cur = 0;
    // The entry on its turn is held by the walk's iterator; the entries looked at ahead of it are not
    // counted (a count taken and dropped per entry and look-ahead costs more than the rest of the
    // look-ahead), and a step ahead reads only the link of the entry it leaves, which was fetched a turn
    // before (not the entry it reaches, which is fetched then). They stay members while the table is
    // unchanged, which the table's change count tells: should a turn change it, the look-ahead stops there
    // and each later entry's key is worked out on its own turn.
    MacAddrTblShadow const* const tbl = macTblShadow()->tbl().ptr();
    std::uint64_t const tblChanges = tbl->changeCount();
    auto it = tbl->macEntryIteratorConst();
    // A member's link to the next is a member too (only a removed entry links to removed ones).
    using WalkedEntry = std::remove_pointer_t<decltype(it.qitEntry())>;
    auto const after = [](WalkedEntry const* e) { return e->next_; };
    WalkedEntry* ahead = it.qitEntry();
    for (int i = 1; i < kAhead && ahead; ++i) ahead = after(ahead);
    // The entry whose key is worked out next, and its slot.
    WalkedEntry* keyed = it.qitEntry();
    unsigned keyedSlot = 0;
    // Inline: called out of line, each of its captures is read through the closure.
    auto const keyNext = [&]() __attribute__((always_inline)) {
      cmdKeyInto(keys[keyedSlot], keyed->value());
      queue->addrOpPrefetch(keys[keyedSlot].key);
      keyKnown[keyedSlot] = true;
      keyedSlot = (keyedSlot + 1) % kKeySlots;
      keyed = after(keyed);
    };
    if (queue)
      for (unsigned i = 0; i < kKeyAhead && keyed; ++i) keyNext();
    for (; it; ++it) {
      MacEntry const& entry = it.value();
      if (tbl->changeCount() != tblChanges) [[unlikely]] {
        ahead = keyed = nullptr;
        for (bool& k : keyKnown) k = false;
      }
      CmdKey& ownKey = keys[cur];
      bool const ownKnown = keyKnown[cur];
      keyKnown[cur] = false;
      cur = (cur + 1) % kKeySlots;
      if (queue) {
        // The step reads the entry fetched on the turn before; the one it reaches is fetched now.
        if (ahead && (ahead = after(ahead))) Qit::prefetchObject(ahead);
        if (keyed) keyNext();
      }
      // The key's text only for the trace lines that are written.
      auto const pair = [&entry] { return entry.key().stringValue(); };
      if (!entry.valid()) {
        QTRACE(macTrace(), 5, "skip mac entry sync due to invalid entry " << pair());
        continue;
      }
      if (entry.markedForDeletion()) {
        QTRACE(macTrace(), 5, "skip mac entry sync due to entry marked for deletion" << pair());
        continue;
      }
      if (entry.stale()) {
        QTRACE(macTrace(), 5, "skip mac entry sync due to stale entry " << pair());
        continue;
      }
      Nexo::IntfId const& intf = entry.intfId();
      KnownIntfs::Known* at = known.find(intf);
      if (at == nullptr) {
        if (!intfExist(intf)) {
          QTRACE(
              macTrace(), 5,
              "skip mac entry sync due to non-existing intf " << pair() << " intf: " << intf.stringValue());
          continue;
        }
        at = &known.add(intf);
      }
      KnownIntfs::Known& seen = *at;
      std::uint64_t const target = forceResync ? reqBitmap : reqBitmap & ~entry.bitmap();
      if (target == 0) {
        QTRACE(macTrace(), 5,
               "skip mac entry sync due to modBitmap 0x" << hex(entry.bitmap()) << " " << pair());
        continue;
      }
      if (!ownKnown) cmdKeyInto(ownKey, entry);
      CmdKey const& own = ownKey;
      bool const multicast = entry.key().macAddr().isMulticast();
      auto const type = multicast ? Ozo::macCmdAddMulticast : Ozo::macCmdAddUnicast;
      KeldaPortForm const* const form = !multicast && carryForm && seen.hasForm ? &seen.form : nullptr;
      // Held as the queue's own pointer type (its reference taken over, not copied): the queue's entry
      // for the command type would make a second counted pointer per entry.
      Ozo::OzoMacProgrammer::CmdPtr const cmd =
          keldaMacAddrCmdIs(CmdRequest{.type = type,
                                       .key = own.key,
                                       .intf = intf,
                                       .entryType = entry.entryType(),
                                       .groupIndex = static_cast<std::int64_t>(entry.mcId()),
                                       .classId = entry.classId(),
                                       .bitmap = target,
                                       .vxlInfo = own.vxlInfo,
                                       .form = form});
      // An interface that exists without a hardware form (a port-channel without members) gets no
      // command; the entry is skipped (the builder traced why) and not counted.
      if (!cmd) continue;
      if (!multicast && carryForm && !seen.hasForm) {
        KeldaMacAddrCmd const* const built = static_cast<KeldaMacAddrCmd const*>(cmd.ptr());
        seen.form.portType = built->portType();
        seen.form.portId = built->sp();
        seen.form.lag = built->lag();
        seen.hasForm = true;
      }
      queue->handleAddrOp(cmd);
      ++count;
    }
  }
  numSyncMacEntriesInc(count);
  QTRACE(macTrace(), 2,
         "syncMacTbl"
             << " Finished syncing " << count << " entries to reqBitmap 0x" << hex(reqBitmap));
}

void MacAddrSm::processModuleComplete() {
  QTRACE(macTrace(), 2,
         "KeldaL2MacAddrSmHelper::"
             << "processModuleComplete");
  std::uint64_t bitmap = 0;
  for (auto it = macProgrammerIteratorConst(); it; ++it) {
    it.value()->readNewMacEntries();
    if (it.key().value() < 64) bitmap |= std::uint64_t(1) << it.key().value();
  }
  syncMacTbl(bitmap, false);
  QTRACE(macTrace(), 2,
         "processModuleComplete"
             << " syncMacTblModBitmap: 0x" << hex(bitmap));
  restartingIs(false);
}

// ---- multicast MAC entries ----

OzoTypes::TableAddStatus MacAddrSm::addMcastHost(Bridging::MacVlanPair const& key, std::int64_t mcId,
                                                 std::uint32_t classId) {
  if (!initialized()) {
    QTRACE(macTrace(), 8, "addMcastHost " << name() << " is not initialized");
    return OzoTypes::TableAddStatus::tableAddSuccess;
  }
  std::string const mac = key.macAddr().stringValue();
  QTRACE(macTrace(), 8,
         "addMcastHost macAddr: " << mac << " vlanId: " << key.vlanId().value() << " mcId: " << mcId
                                  << " classId: " << classId);
  BLINKLOG(8, "addMcastHost mac %s vlan %u mcId %d classId %u", mac, key.vlanId().value(), mcId, classId);
  if (!macTblShadow()) {
    // The multicast MAC machine starts only with the shadow; the base may ask before the first module.
    QTRACE(macTrace(), 8, "addMcastHost macTblShadow not initialzied yet");
    return OzoTypes::TableAddStatus::tableAddSuccess;
  }
  Nexo::IntfId const noIntf;
  bool const vfiForwarding = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  std::uint8_t const hwKeyType = vfiForwarding ? vfiKeyType : 0;
  VxlanInfo const vxlInfo = vfiForwarding ? VxlanInfo(key.vlanId().value(), 0) : VxlanInfo();
  bool const changed = macTblShadow()->reevaluateEntry(key, Bridging::configuredStaticMac, 0, noIntf, mcId,
                                                       classId, hwKeyType);
  std::uint64_t const bitmap = macTblShadow()->getModBitmap(key);
  QTRACE(macTrace(), 5, "addMcastHost bitmap 0x" << hex(bitmap));
  std::uint64_t const missing = macTblShadow()->modInserted() & ~bitmap;
  if (!changed && missing == 0) return OzoTypes::TableAddStatus::tableAddSuccess;
  numAddMcastHostsInc(1);
  if (macTblShadow()->isViewSwitchingNeeded(key, noIntf))
    macQueueMgr()->handleAddrOp(keldaMacAddrCleanupCmdIs(key, noIntf));
  Ozo::MacEntryKey const cmdKey(key.macAddr(), key.vlanId(), Ozo::macHwKeyBridge());
  macQueueMgr()->handleAddrOp(keldaMacAddrCmdIs(Ozo::macCmdAddMulticast, cmdKey, noIntf,
                                                Bridging::configuredStaticMac, mcId, classId, missing,
                                                vxlInfo));
  KeldaCentral::KeldaPortId const noPort(64, 1023);
  macTblShadow()->addEntry({.bitmap = 0,
                            .hwTblIndex = -1,
                            .macAddr = key.macAddr(),
                            .vlanId = key.vlanId().value(),
                            .entryType = Bridging::configuredStaticMac,
                            .portType = PortType::fpPort,
                            .sp = noPort,
                            .lag = KeldaCentral::KeldaLag(-1),
                            .vxlInfo = vxlInfo,
                            .mcId = mcId,
                            .classId = classId,
                            .learned = false,
                            .pending = true,
                            .overwrite = true,
                            .intfId = noIntf});
  return OzoTypes::TableAddStatus::tableAddSuccess;
}

}  // namespace KeldaL2
