// The MAC table comparison reports of "MACT_DIFF" and "MACT_MISSING": the hardware index of the module read
// last, the difference and missing-entry analyses and their report rows.
#include <cstdio>
#include <cstring>
#include <string>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/read/KeldaL2L2TableReadWide.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "types/KeldaL2MacTrace.h"
#include "types/KeldaL2xConversionUtil.h"

namespace KeldaL2 {

// Builds the text from pieces that each begin with a space, so they join in any combination: a
// static unicast entry on port 5 of module 2 with class 0 gives " static port=5 mod=2". A unicast
// discard entry shows no destination; for a multicast entry the discard flag is passed over and
// mcastId is printed.
Qit::String8 macEntryToString(MacEntry const& entry) {
  std::string out;
  if (entry.valid() == 0) return Qit::String8(" Invalid Entry");
  bool const multicast = entry.key().macAddr().isMulticast();
  if (entry.dstDiscard() != 0 && !multicast) {
    out += " dstDiscard";
  } else {
    if (static_cast<std::uint32_t>(entry.entryType()) == 4) out += " static";
    if (multicast)
      out += Qit::format(" mcastId=%u", std::uint32_t(entry.mcId()));
    else if (entry.trunkPort() != 0)
      out += Qit::format(" trunkId=%u", std::uint32_t(entry.trunkId()));
    else
      out += Qit::format(" port=%u mod=%d", std::uint32_t(entry.port()), int(entry.modId()));
  }
  if (entry.classId() != 0) out += Qit::format(" classId=%u", entry.classId());
  return Qit::String8(out);
}

// Maps each key found in buf_ to the slot number of its entry, for the two analyses to look up.
// The old index is cleared first, so a missing programmer or shadow leaves it empty instead of
// describing the previous module. Slots are 4 * entryWords bytes apart: with 4 words, entry 10
// begins at byte 160.
void L2TableReadSm::buildIndex(std::uint32_t modIdValue) {
  QTRACE(macTrace(), 8, "L2TableReadSm::buildIndex");
  tblIndexDelAll();
  KeldaCentral::ModId const modId(modIdValue);
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macHelper_->macProgrammer(modId);
  Qit::Ptr<MacTblShadow> const shadow = macHelper_->macTblShadowWhole();
  if (!programmer || !shadow) return;
  std::uint32_t const chipModel = programmer->chipModel();
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(chipModel, l2Entry);
  QIT_ASSERT_TEXT(rec, "l2EntryMemInfo");
  L2MemRegParam::PtrConst const dwide = L2MemRegInfo::memRegParam(chipModel, l2EntryDwide);
  std::uint32_t const slot = 4u * rec->entryWords();
  std::uint32_t const n = entriesRead(chipModel);
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  std::uint32_t count = 0;
  std::uint32_t i = 0;
  while (i < n) {
    std::uint8_t* const p = buf_ + std::size_t(i) * slot;
    L2Entry v(chipType, p, static_cast<std::uint16_t>(slot), true, static_cast<std::uint8_t>(rec->version()));
    if (v.valid() == 0) {
      ++i;
      continue;
    }
    Bridging::MacVlanPair const key(v.macAddr(), Bridging::VlanId::unchecked(v.vlanId()));
    bool const wide = v.isWideValid() && v.wide() != 0;
    QTRACE(macTrace(), 8, "buildIndex key " << key.stringValue() << " wide: " << (wide ? 1 : 0));
    if (wide) {
      // A double-wide entry needs the next slot for its second half and a catalogue record for its
      // layout. With n = 8, a wide entry in slot 7 has no second half: it is counted as
      // inconsistent and the walk moves on by one slot, not two.
      if (i + 1 >= n || !dwide) {
        inconsistentWideEntriesIs(inconsistentWideEntries() + 1);
        ++i;
        continue;
      }
      QTRACE(macTrace(), 8, "buildIndex: convert to wide entry");
      // The two slots are joined in place in buf_, so these bytes have the double-wide layout from
      // here on; analyzeMacTableDiff relies on that and parses them without joining again.
      joinWidePair(p);
      L2Entry d(chipType, p, static_cast<std::uint16_t>(4u * dwide->entryWords()), false,
                static_cast<std::uint8_t>(dwide->version()));
      if (d.wide0() != d.wide1() || d.valid0() != d.valid1() || d.staticBit0() != d.staticBit1() ||
          d.keyType0() != d.keyType1()) {
        // Halves that disagree describe no entry: left out of the index, counted.
        QTRACE(macTrace(), 0, "buildIndex key " << key.stringValue() << " halves disagree: dropped");
        inconsistentWideEntriesIs(inconsistentWideEntries() + 1);
        i += 2;
        continue;
      }
      // A pair is indexed under its first slot and counted once: halves in slots 3 and 4 give
      // index 3, and the walk goes on at 5.
      tblIndexIs(key, i);
      i += 2;
    } else {
      tblIndexIs(key, i);
      i += 1;
    }
    ++count;
  }
  QTRACE(macTrace(), 8, "L2TableReadSm::buildIndex Number of recovered entries: " << count);
}

// Brings the software and hardware entries of each key held by both into one common form and
// records those that differ. buildIndex must have run for the same module first: tblIndex_ and
// buf_ describe the module indexed last, while the chip model and version used to parse them come
// from modIdValue.
void L2TableReadSm::analyzeMacTableDiff(std::uint32_t socket, std::uint32_t modIdValue) {
  QTRACE(macTrace(), 8, "L2TableReadSm::analyzeMacTableDiff socket " << socket << " modId " << modIdValue);
  KeldaCentral::ModId const modId(modIdValue);
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macHelper_->macProgrammer(modId);
  Qit::Ptr<MacTblShadow> const shadow = macHelper_->macTblShadowWhole();
  if (!programmer || !shadow) {
    QTRACE(macTrace(), 8, "analyzeMacTableDiff modId " << modIdValue << " removed");
    return;
  }
  std::uint32_t const chipModel = programmer->chipModel();
  std::uint8_t const version = programmer->l2xVersion();
  L2MemRegParam::PtrConst const rec = L2MemRegInfo::memRegParam(chipModel, l2Entry);
  QIT_ASSERT_TEXT(rec, "l2EntryMemInfo");
  std::uint32_t const slot = 4u * rec->entryWords();
  ChipType_ const chipType = KeldaCentral::getChipType(chipModel);
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const fcsd = macHelper_->fcsd();
  VxlanL2StateIf const* const vxlan = macHelper_->vxlanL2State();
  for (auto it = shadow->tbl()->macEntryIteratorConst(); it; ++it) {
    Bridging::MacVlanPair const key = it.key();
    auto const* const slotIndex = tblIndex_.findValue(key);
    // A key the module does not hold is not a difference; analyzeMacTableMissing reports it.
    if (slotIndex == nullptr) continue;
    MacEntry const& swEntry = it.value();
    QTRACE(macTrace(), 5,
           "analyzeMacTableDiff mac " << key.macAddr() << " vlan " << key.vlanId().value() << " entryType "
                                      << swEntry.entryType() << " static " << int(swEntry.staticEntry()));
    std::uint8_t* const p = buf_ + std::size_t(*slotIndex) * slot;
    // The masking and type change below work on a copy, so the shadow keeps its metadata and its
    // full entry type.
    MacEntry sw = swEntry;
    sw.maskOutMetaData();
    // A chip entry holds only whether its type is configured (its static bit): software's type is compared
    // in that form, so that a remote host or a secure MAC that the chip holds as written agrees.
    sw.entryTypeIs(chipEntryType(sw.entryType()));
    MacEntry hw = populateMacEntry(fcsd, vxlan, chipModel, version, p, static_cast<int>(slot));
    L2Entry v(chipType, p, static_cast<std::uint16_t>(slot), true, version);
    if (v.isWideValid() && v.wide() != 0) {
      L2MemRegParam::PtrConst const dwide = L2MemRegInfo::memRegParam(chipModel, l2EntryDwide);
      // This holds for an index built on the same chip model, because buildIndex leaves out wide
      // entries when the chip has no such record.
      QIT_ASSERT_TEXT(dwide, "l2EntryDWideMemInfo");
      QTRACE(macTrace(), 8, "analyzeMacTableDiff: parse wide entry");
      int const len = 4 * dwide->entryWords();
      // The first parse covered a single slot; this one covers the full double-wide length and
      // replaces its result.
      hw = populateMacEntry(fcsd, vxlan, chipModel, static_cast<int>(dwide->version()), p, len);
      // As recovery stores a double-wide entry: its own key type, and the module of its port (none for
      // another destination), so that a recovered entry compares equal.
      L2Entry d(chipType, p, static_cast<std::uint16_t>(len), false,
                static_cast<std::uint8_t>(dwide->version()));
      hw.keyTypeIs(d.keyType0());
      // The destination kind is taken from t where isTValid() holds and from destType otherwise.
      // Port 5 on module 2 then gives module 2, port 0 gives 64, and a multicast key or a
      // destination that is not a port gives 0.
      bool const portForm = !key.macAddr().isMulticast() && !(d.isTValid() ? d.t() != 0 : d.destType() == 1);
      hw.modIdIs(
          static_cast<std::uint8_t>(portForm && d.portNum() != 0 ? d.moduleId() : (portForm ? 64 : 0)));
    }
    QTRACE(macTrace(), 8,
           "analyzeMacTableDiff: tblIndex:" << *slotIndex << " hw: " << hw << " shadow: " << sw);
    if (hw != sw) {
      QTRACE(macTrace(), 8,
             "analyzeMacTableDiff tblIndex:" << *slotIndex << " hw: " << hw << " shadow: " << sw);
      updateMismatchEntryDiff(key, modIdValue, sw, hw);
    }
  }
}

// Adds one module's entry to the row of the key. The first module that differs opens the row with
// the software entry, and later ones append just their chip name and entry, so the row keeps the
// software text of the first call. The quote opened after hwentries is left open here so that more
// modules can follow.
void L2TableReadSm::updateMismatchEntryDiff(Bridging::MacVlanPair const& key, std::uint32_t modIdValue,
                                            MacEntry const& swEntry, MacEntry const& hwEntry) {
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer =
      macHelper_->macProgrammer(KeldaCentral::ModId(modIdValue));
  QIT_ASSERT(programmer);
  std::string row = std::string(mismatchEntryTable(key));
  if (row.empty())
    row = Qit::format("'vlan':%d,'mac':'%s','swentry':'%s','hwentries':'", int(key.vlanId().value()),
                      key.macAddr().displayString(), std::string(macEntryToString(swEntry)));
  row += Qit::format("%s : %s,", programmer->chipName(), std::string(macEntryToString(hwEntry)));
  mismatchEntryTableIs(key, Qit::String8(row));
}

// Needs the index buildIndex made for the same module. If software holds keys A and B and the
// module holds B and C, A is recorded with "Y", C with "N", and B is left to analyzeMacTableDiff.
void L2TableReadSm::analyzeMacTableMissing(std::uint32_t socket, std::uint32_t modIdValue) {
  QTRACE(macTrace(), 8, "L2TableReadSm::analyzeMacTableMissing socket " << socket << " modId " << modIdValue);
  KeldaCentral::ModId const modId(modIdValue);
  Qit::Ptr<MacTblShadow> const shadow = macHelper_->macTblShadowWhole();
  if (!macHelper_->macProgrammer(modId) || !shadow) {
    QTRACE(macTrace(), 8, "analyzeMacTableMissing modId " << modIdValue << " removed");
    return;
  }
  Qit::Ptr<MacAddrTblShadow> const tbl = shadow->tbl();
  // Every key only the software holds is recorded with "Y", every key only the module holds with "N".
  for (auto it = tbl->macEntryIteratorConst(); it; ++it)
    if (tblIndex_.findValue(it.key()) == nullptr) updateMismatchEntryMissing(it.key(), true, modIdValue);
  for (auto it = tblIndexIteratorConst(); it; ++it) {
    Bridging::MacVlanPair const key = it.key();
    // The lookup returns an entry even for an absent key, so the key inside it is compared to tell
    // whether software really holds this one.
    if (!(tbl->macEntry(key).key() == key)) updateMismatchEntryMissing(key, false, modIdValue);
  }
}

// Collects in one row per key the chip names of the modules concerned. inSw is written when the
// row is opened and ignored afterwards, which fits because it depends on the shadow and not on the
// module. updateMismatchEntryDiff keeps rows of another layout in the same table and also extends
// what it finds, so rows of one analysis must be gone before the other runs.
void L2TableReadSm::updateMismatchEntryMissing(Bridging::MacVlanPair const& key, bool inSw,
                                               std::uint32_t modIdValue) {
  std::string row = std::string(mismatchEntryTable(key));
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer =
      macHelper_->macProgrammer(KeldaCentral::ModId(modIdValue));
  // analyzeMacTableMissing returns early without a programmer, so one is expected here; its chip
  // name is what identifies the module in the row.
  QIT_ASSERT(programmer);
  if (row.empty())
    row = Qit::format("'vlan':%d,'mac':'%s','inSw':'%s','modules':'", int(key.vlanId().value()),
                      key.macAddr().displayString(), std::string(inSw ? "Y" : "N"));
  row += Qit::format("%s,", programmer->chipName());
  mismatchEntryTableIs(key, Qit::String8(row));
}

}  // namespace KeldaL2
