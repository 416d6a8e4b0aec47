// The MAC table recovery from hardware: the reference module's table becomes the MAC table shadow, every
// later module is compared with it and cleared where it disagrees.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "common/KeldaL2StagedModId.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/read/KeldaL2L2TableReadWide.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// The mask keeps the shift below the width of the type, where a shift by 64 would be undefined.
// Module 64 would fold onto bit 0, so learnedOnUnread below tests the range before modBit is used
// on the module of a port.
std::uint64_t modBit(unsigned m) { return std::uint64_t(1) << (m & 63); }

// Formats 32 bytes from p as eight hex words in host byte order, for the traces around
// joinWidePair. All 32 bytes must be readable, which may take in more than one slot. The memcpy
// lets p have any alignment.
std::string words8(std::uint8_t const* p) {
  std::string out;
  for (int k = 0; k < 8; ++k) {
    std::uint32_t w;
    std::memcpy(&w, p + 4 * k, 4);
    char b[16];
    std::snprintf(b, sizeof b, k == 0 ? "0x%x" : " 0x%x", w);
    out += b;
  }
  return out;
}

// What the table walk asks of a single-wide entry before anything else: wide, then valid, confirmed and key
// type, each only while the ones before let the walk go on (the rest stay 0).
struct SingleFirst {
  bool wide = false;
  std::uint8_t valid = 0, confirmed = 0, keyType = 0;
};

// What one hardware entry says, read once from the view.
struct HwEntry {
  // The defaults stand for a field the layout lacks: srcDiscard and dstDiscard stay 0 there, so
  // two entries of such a layout never differ by them.
  bool wide = false;
  std::uint8_t valid = 0, keyType = 0, staticBit = 0, srcDiscard = 0, dstDiscard = 0, stale = 0;
  std::uint32_t classId = 0;
  bool trunk = false;
  std::uint16_t vlan = 0;
  Nexo::EthAddr mac;
};

// Read through the fixed view of the entry's layout column (the view's own where the views trace): a table's
// worth of entries is read here, field by field.
HwEntry readHw(L2Entry& entry, bool wide) {
  return withView<L2Entry>(entry.chipType(), entry.buf(), entry.len(), entry.existing(), entry.variant(),
                           [wide](auto& v) KELDA_VIEW_LAMBDA {
                             HwEntry h;
                             h.wide = wide;
                             h.valid = wide ? v.valid0() : v.valid();
                             h.keyType = wide ? v.keyType0() : v.keyType();
                             h.staticBit = wide ? v.staticBit0() : v.staticBit();
                             h.srcDiscard = v.isSrcDiscardValid() ? v.srcDiscard() : 0;
                             h.dstDiscard = v.isDstDiscardValid() ? v.dstDiscard() : 0;
                             h.classId = v.classId();
                             // Layouts tell a trunk in two ways: by their T bit where they have
                             // one, otherwise by the destination type. Without a T bit, destType 1
                             // gives trunk true and destType 0 gives false.
                             h.trunk = v.isTValid() ? v.t() != 0 : v.destType() == 1;
                             h.stale = v.stale();
                             h.vlan = v.vlanId();
                             h.mac = v.macAddr();
                             return h;
                           });
}

}  // namespace

// The comparison of the non-reference pass for one entry: true when the hardware entry agrees with the
// shadow entry, which then carries the module's bits.
bool updateMacTblShadowEntry(KeldaCentral::ModId modId, int index, L2Entry& view, MacEntry& entry,
                             Nexo::EthAddr const& mac, bool wide,
                             Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd) {
  (void)index;
  // The fields common to all kinds of destination are compared first, and one difference is enough
  // to return false. The destination is compared after them, in the branch that fits the kind of
  // entry.
  HwEntry const h = readHw(view, wide);
  if (h.valid != entry.valid() || h.keyType != entry.keyType() || h.vlan != entry.key().vlanId().value() ||
      h.srcDiscard != entry.srcDiscard() || h.dstDiscard != entry.dstDiscard() ||
      h.staticBit != entry.staticEntry() || h.classId != entry.classId())
    return false;
  std::uint16_t const m = modId.value();
  bool learned = false;
  // Multicast is tested before trunk and port because its destination is a multicast group: mcId
  // is compared and the trunk and port fields are not looked at. learned stays false, so a
  // multicast MAC gains no learning bit here.
  if (mac.isMulticast()) {
    if (view.l2McPtr() != entry.mcId()) return false;
    QTRACE(macTrace(), 8,
           "updateMacTblShadowEntry vlanId: " << h.vlan << " mac: " << mac << " static: " << int(h.staticBit)
                                              << " classId: " << h.classId << " srcDiscard: "
                                              << int(h.srcDiscard) << " dstDiscard: " << int(h.dstDiscard)
                                              << " mcId: " << view.l2McPtr());
    BLINKLOG(
        8,
        "updateMacTblShadowEntry vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
        "mcId: %u",
        unsigned(h.vlan), mac.stringValue(), unsigned(h.staticBit), unsigned(h.classId),
        unsigned(h.srcDiscard), unsigned(h.dstDiscard), unsigned(view.l2McPtr()));
  } else if (h.trunk) {
    // The shadow entry must itself be a trunk entry. Without the trunkPort test, a port entry
    // whose trunkId happened to equal the tgid would pass as equal.
    if (entry.trunkPort() == 0 || view.tgid() != entry.trunkId()) return false;
    QTRACE(macTrace(), 8,
           "updateMacTblShadowEntry vlanId: " << h.vlan << " mac: " << mac << " static: " << int(h.staticBit)
                                              << " classId: " << h.classId << " srcDiscard: "
                                              << int(h.srcDiscard) << " dstDiscard: " << int(h.dstDiscard)
                                              << " trunkId: " << view.tgid() << " Stale: " << char(h.stale));
    BLINKLOG(
        8,
        "updateMacTblShadowEntry vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
        "trunkId: %u Stale: %c",
        unsigned(h.vlan), mac.stringValue(), unsigned(h.staticBit), unsigned(h.classId),
        unsigned(h.srcDiscard), unsigned(h.dstDiscard), unsigned(view.tgid()), unsigned(h.stale));
    // A trunk may have ports on several modules, so no module number tells where the MAC was
    // learned. The entry's own stale field decides instead: 0 counts as learned on this module.
    learned = h.stale == 0;
  } else {
    // Port 0 with module 64 is the pair for an entry that names no front port. It stays in force
    // for virtual port 2, and the reference pass stores module 64 for that virtual port as well.
    std::uint32_t port = 0, module = 64;
    if (h.keyType == 3) {
      std::uint16_t const vpg = view.vpg();
      if (vpg != 2) {
        Nexo::IntfId const intf = fcsd->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(vpg));
        // A virtual port without a known interface can't be turned into a port and module, so the
        // entry can't be shown to agree. Returning false makes the walk mark its slot for
        // clearing.
        if (intf.stringValue().empty()) {
          QTRACE(macTrace(), 8,
                 "updateMacTblShadowEntry unable to recover intf for vlan : " << h.vlan << " mac: " << mac
                                                                              << " vpg " << vpg);
          return false;
        }
        KeldaCentral::KeldaPortId const pid = fcsd->keldaIntfToPortId(intf);
        port = pid.port;
        module = pid.module;
      }
    } else {
      port = view.portNum();
      // Port 0 gives module 64 whatever the hardware module field holds. The reference pass
      // applies the same rule, and the two must stay alike, or equal entries would be found
      // different and cleared.
      module = port != 0 ? view.moduleId() : 64;
    }
    if (entry.port() != port || entry.modId() != module) return false;
    QTRACE(macTrace(), 8,
           "updateMacTblShadowEntry vlanId: "
               << h.vlan << " mac: " << mac << " static: " << int(h.staticBit) << " classId: " << h.classId
               << " srcDiscard: " << int(h.srcDiscard) << " dstDiscard: " << int(h.dstDiscard)
               << " portModId: " << module << " portId: " << port << " keyType: " << int(h.keyType));
    BLINKLOG_LIST(
        8,
        "updateMacTblShadowEntry vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
        "portModId: %u portId: %u keyType: %u",
        {Blinklog::arg(unsigned(h.vlan)), Blinklog::arg(mac.stringValue()),
         Blinklog::arg(unsigned(h.staticBit)), Blinklog::arg(unsigned(h.classId)),
         Blinklog::arg(unsigned(h.srcDiscard)), Blinklog::arg(unsigned(h.dstDiscard)),
         Blinklog::arg(unsigned(module)), Blinklog::arg(unsigned(port)), Blinklog::arg(unsigned(h.keyType))});
    // A MAC on a port is learned on the module that owns the port. If the shadow entry has modId
    // 5, the pass over module 5 sets the learning bit and the pass over module 7 sets only the
    // presence bit.
    learned = entry.modId() == m;
  }
  // The entry is changed only after every comparison has passed, so a module that disagrees leaves
  // it as it was. With the reference module 3 the bitmap is 0x8; when module 5 agrees it becomes
  // 0x28.
  entry.bitmapIs(entry.bitmap() | modBit(m));
  if (entry.staticEntry() == 0 && learned) entry.learningBitmapIs(entry.learningBitmap() | modBit(m));
  return true;
}

// Walks the copy of one module's L2 table in buf_, so that module's read must be the last one made
// into the cache. The first module to get through becomes the reference and fills the shadow; each
// later one adds its bits to the entries it agrees with. Slots that don't fit are gathered as slot
// numbers and zeroed in the chip at the end.
void L2TableReadSm::buildL2xHardwareShadow(KeldaCentral::ModId modId) {
  QIT_ASSERT_TEXT(!modId.isNull(), "!!modId && \"null modId\"");
  QTRACE(macTrace(), 2, "buildL2xHardwareShadow modId " << modId);
  BLINKLOG(2, "buildL2xHardwareShadow modId %u", modId.value());
  Qit::Ptr<MacTblShadow> const shadow = macHelper_->macTblShadowWhole();
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macHelper_->macProgrammer(modId);
  Qit::Ptr<L2xStagingConfig> const staging = macHelper_->l2xStagingConfig();
  // The module may have gone between the read and this step. It is then staged as uninitialized
  // rather than left unanswered, and the reference flag stays as it is, so the next module can
  // still become the reference.
  if (!programmer || !shadow) {
    QTRACE(macTrace(), 8, "buildL2xHardwareShadow modId " << modId << " removed");
    BLINKLOG(8, "buildL2xHardwareShadow modId %u removed", modId.value());
    staging->stagedModIdIs(StagedModId(modId, StagedModId::uninitialized));
    return;
  }
  std::uint32_t const chipModel = programmer->chipModel();
  // The set may still hold the slots marked for the module before. They must go before the walk,
  // or clearMarkedSlots would zero the same slot numbers in this module's chip.
  clearPendingL2xEntryIdDelAll();
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(chipModel, l2Entry);
  QIT_ASSERT_TEXT(rec, "l2EntryMemInfo");
  // This may be null for a chip model without double-wide entries, unlike the single-wide record
  // asserted above. The walk therefore tests it before it takes any slot as wide.
  L2MemRegParam::PtrConst const dwide = L2MemRegInfo::memRegParam(chipModel, l2EntryDwide);
  // The bytes from one slot to the next: an entry of 4 words gives 16, so slot 3 starts at byte 48
  // of the cache. A double-wide entry takes two such slots.
  std::uint32_t const slot = 4u * rec->entryWords();
  // The walk stays inside what this module's read laid into the cache.
  std::uint32_t const n = entriesRead(chipModel);
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  bool const vfiForwarding = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const fcsd = macHelper_->fcsd();
  // Fixed for the whole walk, since the flag is set only after the last slot. A walk therefore
  // either fills the shadow or compares with it, never both.
  bool const reference = !l2xHwShadowRecoveredFromReferenceModule();
  Qit::Ptr<MacAddrTblShadow> const tbl = shadow->tbl();
  std::uint16_t const m = modId.value();
  auto mark = [&](std::uint32_t i) { clearPendingL2xEntryIdIs(i, true); };
  // A module whose table could not be read back: the MACs learned on its ports count as learned there.
  std::uint64_t const unread = unreadModules_;
  auto learnedOnUnread = [unread](std::uint32_t module) {
    // Module 64, used for entries with no front port, is turned away before the shift, which is
    // defined only below 64.
    return module < 64 && ((unread >> module) & 1) != 0;
  };
  std::uint32_t count = 0;

  // What the walk asks of an entry first, in the order it asks it, through the fixed view of its layout
  // column (the view's own while the views trace).
  auto const singleFirst = [](auto& v) KELDA_VIEW_LAMBDA {
    SingleFirst f;
    // The wide flag is read only where the layout has one, and any other layout counts as
    // single-wide. The early returns leave later fields at 0, which is harmless because the walk
    // leaves the entry at the same test.
    f.wide = v.isWideValid() && v.wide() != 0;
    if (f.wide) return f;
    f.valid = v.valid();
    if (f.valid == 0) return f;
    f.confirmed = v.confirmed();
    if (f.confirmed == 0) return f;
    f.keyType = v.keyType();
    return f;
  };

  // The reference pass fills the shadow's collection: once an eighth of the slots are walked, its buckets
  // are made large enough for the rest of the table at the density seen so far, in one growth, in place of
  // the doublings on the way (each a walk of every member). Only a hint: the entries are the same.
  bool roomMade = !reference;
  std::uint32_t const roomAt = n / 8;

  std::uint32_t i = 0;
  while (i < n) {
    // The test of i against 0 guards the division: with n = 5, roomAt is 0 and the growth waits
    // for i = 1. With n = 8000 and 250 entries kept at i = 1000, room is made for 250 * 7000 /
    // 1000 = 1750 more.
    if (!roomMade && i >= roomAt && i != 0) {
      roomMade = true;
      tbl->macEntryReserve(tbl->macEntrySize() + std::size_t(count) * (n - i) / i);
    }
    std::uint8_t* const p = buf_ + std::size_t(i) * slot;
    std::uint8_t const version = programmer->l2xVersion();
    L2Entry single(chipType, p, static_cast<std::uint16_t>(slot), true, version);
    SingleFirst const first =
        withView<L2Entry>(chipType, p, static_cast<std::uint16_t>(slot), true, version, singleFirst);
    bool const wide = first.wide;
    // The walk moves on by one slot, not two, so the next slot is judged by itself. A wide flag
    // found in slot 7 marks slot 7 alone, and slot 8 can still start a proper pair.
    if (wide && (i % 2 != 0 || i + 1 >= n || !dwide)) {
      // A double-wide entry must start at an even slot and have its second half in the table.
      mark(i);
      i += 1;
      continue;
    }
    std::optional<L2Entry> dbl;
    if (wide) {
      QTRACE(macTrace(), 8, "chip-native format: " << words8(p));
      // Rewrites the two slots in place in buf_, from the chip's own format to the one the
      // double-wide view reads. It has to come before the view is used, and step 2 below keeps the
      // walk from coming back to the second slot.
      joinWidePair(p);
      QTRACE(macTrace(), 8, "SDK format: " << words8(p));
      dbl.emplace(chipType, p, static_cast<std::uint16_t>(4u * dwide->entryWords()), false,
                  static_cast<std::uint8_t>(dwide->version()));
    }
    L2Entry& view = wide ? *dbl : single;
    std::uint32_t const step = wide ? 2 : 1;
    if (!wide) {
      // An empty slot is passed over without a mark: there is nothing to clear, and a write for
      // each one would cost a command.
      if (first.valid == 0) {
        i += 1;
        continue;
      }
    } else {
      // The two halves repeat the wide, valid, static and key type fields, and readHw later looks
      // at half 0 only. A pair whose halves differ is no whole entry, so both of its slots are
      // marked.
      if (view.wide0() != view.wide1() || view.valid0() != view.valid1() ||
          view.staticBit0() != view.staticBit1() || view.keyType0() != view.keyType1()) {
        mark(i);
        mark(i + 1);
        i += 2;
        continue;
      }
      // A well-formed pair that is empty or has another key type isn't a bridge MAC entry of this
      // walk. It is skipped without a mark and so stays in the chip.
      if (view.valid0() == 0 || view.keyType0() != bridgeKeyType(chipModel, true)) {
        i += 2;
        continue;
      }
    }
    // An unconfirmed entry is neither recovered nor marked, so it doesn't count and its slot is
    // left alone.
    if ((wide ? view.confirmed() : first.confirmed) == 0) {
      i += step;
      continue;
    }
    // Unlike a wide pair, a single entry of another key type is marked for clearing. With VFI
    // forwarding on, such entries are let through, and those of key type 3 are resolved by their
    // virtual port below.
    if (!wide && first.keyType != bridgeKeyType(chipModel, false) && !vfiForwarding) {
      mark(i);
      i += 1;
      continue;
    }
    HwEntry const h = readHw(view, wide);
    // A VLAN that software cannot own (0 or 4095) never reaches the shadow or its indexes.
    if (h.vlan == 0 || h.vlan > Bridging::VlanId::max()) {
      QTRACE(macTrace(), 0,
             "buildL2xHardwareShadow modId " << modId << " slot " << i << " mac " << h.mac << " vlan "
                                             << h.vlan << " dropped: no such VLAN");
      // The drop is counted as well as traced, and the slots are cleared too, so that the chip
      // does not go on holding an entry that software has no record of.
      invalidVlanEntriesIs(invalidVlanEntries() + 1);
      mark(i);
      if (wide) mark(i + 1);
      i += step;
      continue;
    }
    // The unchecked form is right only because the range test just above has turned away VLAN 0
    // and the values past the maximum. Keep the two together.
    Bridging::MacVlanPair const key(h.mac, Bridging::VlanId::unchecked(h.vlan));
    if (reference) {
      MacEntry entry(key);
      entry.validIs(h.valid);
      entry.keyTypeIs(h.keyType);
      shadow->macEntryDb()->updateMacEntryDb(key, Nexo::IntfId(), true);
      entry.srcDiscardIs(h.srcDiscard);
      entry.dstDiscardIs(h.dstDiscard);
      entry.staticEntryIs(h.staticBit);
      entry.entryTypeIs(Bridging::EntryType(h.staticBit != 0 ? 4 : 0));
      entry.classIdIs(h.classId);
      bool const dynamic = h.staticBit == 0;
      bool learned = false;
      // Turns false for a virtual port that has no known interface and is not virtual port 2. Such
      // an entry is then neither stored in the shadow table nor counted.
      bool keep = true;
      if (h.mac.isMulticast()) {
        std::uint16_t const mcId = view.l2McPtr();
        // The multicast MAC is also handed to the staging configuration with its group id and
        // class, besides being stored in the shadow like the other entries.
        staging->recoveredMcastMacAddrIs(McastMacAddrInfo(key, mcId, h.classId));
        entry.mcIdIs(mcId);
        QTRACE(macTrace(), 8,
               "buildL2xHardwareShadow vlanId: "
                   << h.vlan << " mac: " << h.mac << " static: " << int(h.staticBit)
                   << " classId: " << h.classId << " srcDiscard: " << int(h.srcDiscard) << " dstDiscard: "
                   << int(h.dstDiscard) << " mcId: " << mcId << " keyType: " << char(h.keyType));
        BLINKLOG(
            8,
            "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
            "mcId: %u keyType: %c",
            unsigned(h.vlan), h.mac.stringValue(), unsigned(h.staticBit), unsigned(h.classId),
            unsigned(h.srcDiscard), unsigned(h.dstDiscard), unsigned(mcId), unsigned(h.keyType));
      } else if (h.trunk) {
        entry.trunkPortIs(1);
        entry.trunkIdIs(view.tgid());
        QTRACE(macTrace(), 8,
               "buildL2xHardwareShadow vlanId: "
                   << h.vlan << " mac: " << h.mac << " static: " << int(h.staticBit)
                   << " classId: " << h.classId << " srcDiscard: " << int(h.srcDiscard)
                   << " dstDiscard: " << int(h.dstDiscard) << " trunkId: " << view.tgid()
                   << " Stale : " << char(h.stale) << " keyType: " << char(h.keyType));
        BLINKLOG_LIST(
            8,
            "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
            "trunkId: %u Stale : %c keyType: %c",
            {Blinklog::arg(unsigned(h.vlan)), Blinklog::arg(h.mac.stringValue()),
             Blinklog::arg(unsigned(h.staticBit)), Blinklog::arg(unsigned(h.classId)),
             Blinklog::arg(unsigned(h.srcDiscard)), Blinklog::arg(unsigned(h.dstDiscard)),
             Blinklog::arg(unsigned(view.tgid())), Blinklog::arg(unsigned(h.stale)),
             Blinklog::arg(unsigned(h.keyType))});
        learned = dynamic && h.stale == 0;
      } else if (h.keyType == 3) {
        std::uint16_t const vpg = view.vpg();
        Nexo::IntfId intf = fcsd->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(vpg));
        if (intf.stringValue().empty()) {
          // Virtual port 2 is the CPU's, so an unresolved lookup of it still gets an interface.
          // Any other unresolved number leaves the entry without a destination, and it is dropped.
          if (vpg == 2)
            intf = Nexo::IntfId("Cpu");
          else
            keep = false;
        }
        if (keep) {
          bool const portChannel = Nexo::PortChannelIntfId::isPortChannelIntfId(intf);
          entry.intfIdIs(intf);
          entry.vfiIs(view.vfi());
          entry.vpgIs(vpg);
          // The CPU interface is turned into a port id by a lookup of its own. Whatever module
          // that lookup gives, virtual port 2 is stored with module 64.
          KeldaCentral::KeldaPortId const pid = Nexo::CpuIntfId::isCpuIntfId(intf)
                                                    ? fcsd->keldaIntfToCpuPortId(intf)
                                                    : fcsd->keldaIntfToPortId(intf);
          entry.portIs(static_cast<std::uint8_t>(pid.port));
          std::uint32_t const module = vpg == 2 ? 64 : pid.module;
          entry.modIdIs(static_cast<std::uint8_t>(module));
          QTRACE(macTrace(), 8,
                 "buildL2xHardwareShadow vlanId: "
                     << h.vlan << " mac: " << h.mac << " static: " << int(h.staticBit)
                     << " classId: " << h.classId << " srcDiscard: " << int(h.srcDiscard)
                     << " dstDiscard: " << int(h.dstDiscard) << " portModId: " << module
                     << " portId: " << pid.port << " vpg: " << vpg << " keyType: " << char(h.keyType));
          BLINKLOG_LIST(8,
                        "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u "
                        "dstDiscard: %u portModId: %u portId: %u vpg: %u keyType: %c",
                        {Blinklog::arg(unsigned(h.vlan)), Blinklog::arg(h.mac.stringValue()),
                         Blinklog::arg(unsigned(h.staticBit)), Blinklog::arg(unsigned(h.classId)),
                         Blinklog::arg(unsigned(h.srcDiscard)), Blinklog::arg(unsigned(h.dstDiscard)),
                         Blinklog::arg(unsigned(module)), Blinklog::arg(unsigned(pid.port)),
                         Blinklog::arg(unsigned(vpg)), Blinklog::arg(unsigned(h.keyType))});
          // An entry on a port channel counts as learned here whatever module the lookup gave,
          // since its member ports needn't be on one module. An entry on another interface must
          // have its port on this module.
          learned = dynamic && (module == m || portChannel);
          // This must come before the shared step below, which adds to the learning bits. With
          // reference module 3 and a MAC on unread module 9, the learning bits become 0x200 while
          // the bitmap is 0x8; on a port channel they become 0x208.
          if (dynamic && learnedOnUnread(module)) entry.learningBitmapIs(modBit(module));
        }
      } else {
        std::uint32_t const port = view.portNum();
        std::uint32_t const module = port != 0 ? view.moduleId() : 64;
        entry.portIs(static_cast<std::uint8_t>(port));
        entry.modIdIs(static_cast<std::uint8_t>(module));
        QTRACE(macTrace(), 8,
               "buildL2xHardwareShadow vlanId: "
                   << h.vlan << " mac: " << h.mac << " static: " << int(h.staticBit)
                   << " classId: " << h.classId << " srcDiscard: " << int(h.srcDiscard)
                   << " dstDiscard: " << int(h.dstDiscard) << " portModId: " << module << " portId: " << port
                   << " keyType: " << char(h.keyType));
        BLINKLOG_LIST(
            8,
            "buildL2xHardwareShadow vlanId: %u mac: %s static: %u classId: %u srcDiscard: %u dstDiscard: %u "
            "portModId: %u portId: %u keyType: %c",
            {Blinklog::arg(unsigned(h.vlan)), Blinklog::arg(h.mac.stringValue()),
             Blinklog::arg(unsigned(h.staticBit)), Blinklog::arg(unsigned(h.classId)),
             Blinklog::arg(unsigned(h.srcDiscard)), Blinklog::arg(unsigned(h.dstDiscard)),
             Blinklog::arg(unsigned(module)), Blinklog::arg(unsigned(port)),
             Blinklog::arg(unsigned(h.keyType))});
        learned = dynamic && module == m;
        if (dynamic && learnedOnUnread(module)) entry.learningBitmapIs(modBit(module));
      }
      if (keep) {
        ++count;
        // Each recovered entry is stored as stale whatever the chip's own stale field said. That
        // field is used above only to tell whether a trunk MAC was learned here.
        entry.staleIs(1);
        entry.bitmapIs(modBit(m));
        if (learned) entry.learningBitmapIs(entry.learningBitmap() | modBit(m));
        QTRACE(macTrace(), 5,
               "buildL2xHardwareShadow" << h.mac << " vlan " << h.vlan << " entryType " << entry.entryType()
                                        << " static " << int(entry.staticEntry()) << " stale "
                                        << int(entry.stale()) << " markedForDeletion"
                                        << int(entry.markedForDeletion()));
        tbl->macEntryIs(entry);
        QTRACE(macTrace(), 8,
               "buildL2xHardwareShadow recover key " << key.stringValue() << " bitmap " << entry.bitmap());
      }
    } else {
      // The comparison edits the stored entry in place (its module bits, where the module agrees).
      bool agrees = false;
      std::uint64_t bitmap = 0;
      bool const present = tbl->macEntryEdit(key, [&](MacEntry& e) {
        // Saved first because updateMacTblShadowEntry changes the entry in place. The callback can
        // then report a change only when a bit was really added: with the module's bits already
        // set, the entry agrees but counts as unchanged.
        std::uint64_t const bits = e.bitmap(), learningBits = e.learningBitmap();
        agrees = updateMacTblShadowEntry(modId, static_cast<int>(i), view, e, h.mac, wide, fcsd);
        bitmap = e.bitmap();
        if (agrees)
          QTRACE(macTrace(), 5,
                 "buildL2xHardwareShadow" << h.mac << " vlan " << h.vlan << " entryType " << e.entryType()
                                          << " static " << int(e.staticEntry()));
        return agrees && (e.bitmap() != bits || e.learningBitmap() != learningBits);
      });
      // The reference module did not supply this key, so there is no shadow entry to agree with.
      // The slot is cleared in this module rather than the entry added to the shadow.
      if (!present) {
        mark(i);
        if (wide) mark(i + 1);
        i += step;
        continue;
      }
      if (agrees) {
        ++count;
        QTRACE(macTrace(), 8,
               "buildL2xHardwareShadow recover key " << key.stringValue() << " bitmap " << bitmap);
      } else {
        mark(i);
        if (wide) mark(i + 1);
      }
    }
    i += step;
  }

  if (reference) {
    // Only the reference pass writes the count into the shadow's header, because only it adds
    // entries. A comparison count says how many of them this module shares and would spoil the
    // figure.
    std::uint32_t* const header = reinterpret_cast<std::uint32_t*>(shadow->getShadowHeader());
    header[MacTblShadow::entryCountWord] = count;
    QTRACE(macTrace(), 2,
           "buildL2xHardwareShadow " << count << " l2x entries recovered from reference modId " << modId);
    BLINKLOG(2, "buildL2xHardwareShadow %u l2x entries recovered from reference modId %u", count, m);
  } else {
    QTRACE(macTrace(), 2,
           "buildL2xHardwareShadow " << count << " l2x entries recovered from non-reference modId " << modId);
    BLINKLOG(2, "buildL2xHardwareShadow %u l2x entries recovered from non-reference modId %u", count, m);
  }
  // clearMarkedSlots expects at least one marked slot. It runs before the module is reported as
  // initialized, so the clearing commands are queued ahead of whatever the staging starts next.
  if (clearPendingL2xEntryIdSize() != 0) clearMarkedSlots(modId);
  // Set once the whole table is in the shadow. From here on every other module's pass is a
  // comparison, and the late reads of withdrawn modules are called off.
  if (reference) l2xHwShadowRecoveredFromReferenceModuleIs(true);
  staging->stagedModIdIs(StagedModId(modId, StagedModId::initialized));
}

// Writes zeros over every marked slot of the module's chip, in batches. The caller has made sure
// that the module still has a programmer and that the set isn't empty. The set is left filled and
// is emptied when the next walk starts.
void L2TableReadSm::clearMarkedSlots(KeldaCentral::ModId modId) {
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macHelper_->macProgrammer(modId);
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(programmer->chipModel(), l2Entry);
  KeldaCentral::SchanCmdParam const param(programmer->cop().fapmask(), 0);
  std::uint32_t const hver = keldaSchanHver(programmer->chipInfo());
  std::uint32_t const bytes = 4u * rec->entryWords();
  Qit::Ptr<KeldaL2SchanCmds> batch = keldaL2SchanCmdsFactory(0);
  std::uint32_t inBatch = 0;
  for (auto it = clearPendingL2xEntryIdIteratorConst(); it; ++it) {
    // A full batch is sent before the next command is added, not after the last one, so the batch
    // left for the final send is never empty. With a limit of 64, 130 marked slots go out as 64,
    // 64 and 2.
    if (inBatch == clearBatchCmds) {
      programmer->cmdEnqIs(batch);
      batch = keldaL2SchanCmdsFactory(0);
      inBatch = 0;
    }
    // The memory address counts entries, not bytes: slot 10 is startAddr + 10 whatever the entry
    // width.
    auto w = KeldaCentral::writeMemSchanCmdFactory(hver, param, rec->accType(), rec->dstBlk(),
                                                   rec->startAddr() + it.key());
    // The whole entry is zeroed, which also clears its valid field, so a later read takes the slot
    // as empty. The byte index is passed as 8 bits, enough for an entry of up to 256 bytes.
    for (std::uint32_t b = 0; b < bytes; ++b) w->dataIs(static_cast<std::uint8_t>(b), 0);
    batch->cmdEnq(w);
    ++inBatch;
  }
  programmer->cmdEnqIs(batch);
  // Counts slots, not MACs: a double-wide entry that was marked adds two.
  std::uint32_t const cleared = static_cast<std::uint32_t>(clearPendingL2xEntryIdSize());
  macHelper_->numClearMacEntriesInc(cleared);
  QTRACE(macTrace(), 2, "buildL2xHardwareShadow " << cleared << " l2x entries cleared for modId " << modId);
  BLINKLOG(2, "buildL2xHardwareShadow %u l2x entries cleared for modId %u", cleared, modId.value());
}

}  // namespace KeldaL2
