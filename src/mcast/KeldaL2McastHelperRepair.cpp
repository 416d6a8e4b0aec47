// The group manager's repair and read-back roads: warm-restart recovery of groups from the DMA shadows, L2MC
// parity error correction, the hardware group table debug commands and the per-module status lines.
#include <unistd.h>

#include <cstdio>

#include "AgentBase/AgentCommand.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2Helper.h"
#include "common/KeldaL2HwLogMessages.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHelperTrace.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace KeldaL2 {

namespace {

// Parity events carry a table id, and handleParityEvent drops those whose id differs from this one
// before it looks at the module or the entry.
constexpr Qit::U32 l2mcTableId = 3806;

// Zero-padded to eight lowercase digits so that the words of a bitmap line up in the output: 255
// becomes "000000ff". The buffer has room for the eight digits and the terminator.
std::string hexWord(Qit::U32 w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", w);
  return buf;
}

// The write's result is dropped on purpose: a failed write must not stop the request's own ending.
// The descriptor stays open here; closing it is left to the caller or to the request's cleanup.
void say(Qit::U32 socket, std::string const& text) { (void)writeAllFd(static_cast<int>(socket), text); }

// Empty when the overflow handling has no flood group. Recovery asserts on that, while the table
// display merely treats no group as the flood group.
std::optional<long long> floodGroupId() {
  auto const index = Ozo::MulticastOverflow::instance().floodGroupIndex();
  if (!index) return std::nullopt;
  return static_cast<long long>(*index);
}

}  // namespace

// ---- warm-restart recovery ----

void KeldaL2McastHelper::recoverMcastGroupFromHwShadow() {
  MTRACE(8, "recoverMcastGroupFromHwShadow");
  std::optional<long long> const flood = floodGroupId();
  QIT_ASSERT_TEXT(flood, "floodBitmap");
  // The walk starts one below the flood group's id and goes down for as long as id plus count
  // reaches the maximum. With a maximum of 1000, a count of 10 and the flood group at 999, it
  // visits 998 down to 990: 990 + 10 reaches 1000, 989 + 10 does not.
  McastId const start(*flood);
  OzoTypes::BitmapPosition const cpu =
      intfToBitmapPositionMapper()->intfToBitmapPosition(Nexo::IntfId("Cpu"));
  // Tests the CPU's position in one unit's bitmap: a bitPos of 37 is bit 5 of word 1.
  auto cpuBit = [&](Kest::PerUnitBitmap const& b) {
    return (b.word(static_cast<int>(cpu.bitPos / 32)) >> (cpu.bitPos % 32)) & 1u;
  };
  // Down to Max - count, and never below id 4: ids 0 to 3 are never counted (the count was checked when
  // the shadow was attached; the bound keeps the walk inside the id space whatever the word holds).
  for (long long c = start.value() - 1; c > 3 && static_cast<long long>(numMcIndicesInHwShadow()) + c >=
                                                     static_cast<long long>(MaxL2MulticastGroupsAll());
       --c) {
    McastId const id(c);
    // The id is claimed before anything is known about it. From here each way out of the iteration
    // must either record a recovered group under the id or hand it back with recycleMcastId, or
    // the id would stay taken with no group behind it.
    allocatedMcastIdIs(c, id);
    if (!l2mcIndexIsInHwShadow(id)) {
      recycleMcastId(id);
      continue;
    }
    // Only recycles the id and traces the reason. It cannot leave the loops itself, so the caller
    // must also set failed or return false.
    auto unrecoverable = [&](char const* why, char const* kind, KeldaCentral::ModId m) {
      MTRACE(1, "mcastId %lld not recoverable due to %s hwShadowEntry in %s modId %u", c, why, kind,
             m.value());
      recycleMcastId(id);
      MTRACE(1, "unrecoverable mcastGroup recycled: l2mcIndex %lld", c);
    };
    // First pass: the group's membership is put together from the entries of the switch modules.
    // Fabric modules add nothing here; they are only checked in the second pass.
    OzoTypes::Bitmap merged;
    bool failed = false;
    for (auto it = switchModIdIteratorConst(); it && !failed; ++it) {
      KeldaCentral::ModId const m = it.key();
      MTRACE(1, "recoverMcastGroupFromHwShadow to recover mcastId %lld switch modId %u", c, m.value());
      Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(m);
      Qit::Ptr<SingleChipBitmap const> const entry = p->readL2mcEntryFromHwShadow(id);
      if (!entry) {
        unrecoverable("invalid", "switch", m);
        failed = true;
        break;
      }
      // Works on a copy, reduced to the module's own member ports: the CPU bit and the fabric
      // ports are taken out before the unit goes into the merged bitmap. The second pass needs the
      // full entry and reads it from the shadow again.
      Kest::PerUnitBitmap unit = entry->bmp();
      bool const cpuMember = cpuBit(unit);
      if (cpuMember) unit.bitClear(cpu.bitPos);
      if (p->fabricPortBmp())
        for (int w = 0; w < Kest::PerUnitBitmap::words; ++w)
          unit.wordIs(w, unit.word(w) & ~p->fabricPortBmp()->bmp().word(w));
      auto const index = intfToBitmapPositionMapper()->unitIdToBmpIndex(m);
      QIT_ASSERT_TEXT(index, "bmpIndex");
      merged.unitIs(*index, unit);
      // CPU membership is recorded at the mapper's position for "Cpu", whichever module's entry
      // carried it.
      if (cpuMember) merged.bitSet({cpu.bitmapIndex, cpu.bitPos, false});
    }
    if (failed) continue;
    // Second pass: works out from the merged bitmap what the module ought to hold and demands
    // exact equality with its shadow entry. One differing bit means that the modules do not agree
    // on a single group, and the id is given up.
    auto sane = [&](KeldaCentral::ModId m, char const* kind) {
      MTRACE(1, "recoverMcastGroupFromHwShadow sanity check for mcastId %lld %s modId %u", c, kind,
             m.value());
      Qit::Ptr<SingleChipBitmap const> const entry = mcastChipProgrammer(m)->readL2mcEntryFromHwShadow(id);
      // The kind text is more than trace wording: its first letter decides whether a missing entry
      // is tolerated, so keep "switch" and "fabric" distinct in that letter.
      bool const fabricKind = kind[0] == 'f';
      if (!entry) {
        // A switch module's entry was already read in the first pass, so its absence now is an
        // assertion failure. A fabric module's entry is read here for the first time, and its
        // absence only makes the group unrecoverable.
        QIT_ASSERT_TEXT(fabricKind, "scBmp");
        unrecoverable("invalid", kind, m);
        return false;
      }
      Kest::PerUnitBitmap const pruned =
          pruningSm()->getPrunedBitmap(merged, m, false, intfToBitmapPositionMapper());
      if (pruned == entry->bmp()) return true;
      unrecoverable("insane", kind, m);
      return false;
    };
    // The test of failed in both loop conditions stops at the first bad module, so the id is
    // recycled once and not again for each further mismatch.
    for (auto it = switchModIdIteratorConst(); it && !failed; ++it) failed = !sane(it.key(), "switch");
    for (auto it = fabricModIdIteratorConst(); it && !failed; ++it) failed = !sane(it.key(), "fabric");
    if (failed) continue;
    // One bitmap keeps one id, and an id of 0 means that none was recovered yet. As the walk goes
    // down, the higher id wins: if 995 and 992 hold the same members, 995 stays and 992 is
    // recycled.
    McastId const existing = recoveredMcastGroup(merged);
    if (existing.value() != 0) {
      recycleMcastId(id);
      MTRACE(1, "recovered mcastId %lld recycled due to existing mcastId %lld", c, existing.value());
    } else {
      recoveredMcastGroupIs(merged, id);
      MTRACE(1, "recovered mcastId %lld bitmap %s", c, merged.stringValue().c_str());
    }
  }
}

// ---- parity ----

void KeldaL2McastHelper::handleParityEvent(Ozo::ParityEvent::Key const& key) {
  if (key.tableId != l2mcTableId) return;
  KeldaCentral::ModId const modId(key.modId);
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  if (!p) {
    MTRACE(1, "handleParityEvent module does not exist in KeldaL2");
    return;
  }
  Qit::U32 const max = MaxL2MulticastGroupsAll();
  // The index just past both partitions taken together. The sum is made in 64 bits so that it
  // cannot wrap.
  Qit::U64 const special = Qit::U64(l2McTablePartitionSizeL2()) + l2McTablePartitionSizeL3();
  // On a switch module only group indexes below the maximum and the one special index are
  // repaired. A fabric module passes with any index, since correctL2mcParityError has a separate
  // repair for its entries from the maximum up.
  if (!p->fabric() && !(key.entryIndex < max || key.entryIndex == special)) return;
  MTRACE(8, "KeldaL2McastHelper:handleParityEvent mcastId %lld modId %u", key.entryIndex, modId.value());
  // Logging is optional: if the agent's data is not of the expected type, the correction still
  // runs, only without the log message.
  bool shouldLog = false;
  if (auto const* fcsd = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(acsd().ptr()))
    shouldLog = fcsd->parityEvent(key).logCorrection;
  correctL2mcParityError(key.tableId, modId, static_cast<long long>(key.entryIndex), shouldLog);
}

// Chooses what to write back by who owns the entry: a clear for the special index, the fabric
// ports for high entries of a fabric module, the programmed group, then the pending group, and a
// clear if nobody owns it.
void KeldaL2McastHelper::correctL2mcParityError(Qit::U32 tableId, KeldaCentral::ModId modId,
                                                long long const& index, bool shouldLog) {
  MTRACE(8, "correctL2mcParityError modId %u mcastId %lld", modId.value(), index);
  Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
  if (!p) {
    MTRACE(1, "correctL2mcParityError module does not exist in KeldaL2");
    return;
  }
  auto logIt = [&] {
    if (shouldLog)
      logParityCorrected(p->chipName(), static_cast<int>(tableId),
                         static_cast<int>(static_cast<std::int32_t>(index)));
  };
  long long const special = static_cast<long long>(l2McTablePartitionSizeL2()) + l2McTablePartitionSizeL3();
  long long const max = MaxL2MulticastGroupsAll();
  // Nothing goes to a module whose table is being read back: the repair waits for the end of the read.
  auto sendToModule = [this, modId](std::function<void()> send) {
    // The send may run long after this function has returned. The closures given to it therefore
    // hold the module id and the index by value, and look up the engine and create the transaction
    // id only when they run.
    Qit::Ptr<McastChipProgrammer> const q = mcastChipProgrammer(modId);
    if (q && q->bulkReadInProgress())
      whenBulkReadDone(modId, std::move(send));
    else
      send();
  };
  auto clearEntry = [this, modId, index] {
    addClearPendingOperation(modId, engineOf(modId)->createTransactionId(), index);
  };
  if (index == special) {
    sendToModule(clearEntry);
    logIt();
    return;
  }
  // These indexes lie outside the group id range, so no group can supply the content. The entry
  // gets the module's fabric ports, or an empty bitmap if the module has none recorded.
  if (p->fabric() && index >= max) {
    sendToModule([this, modId, index] {
      Qit::Ptr<McastChipProgrammer> const q = mcastChipProgrammer(modId);
      Qit::Ptr<MulticastSchanSm> const engine = engineOf(modId);
      Qit::Ptr<SingleChipBitmap const> const bmp =
          singleChipBitmapFactory(q->fabricPortBmp() ? q->fabricPortBmp()->bmp() : Kest::PerUnitBitmap{});
      engine->addPendingOperation(schanMulticastOperationFactory(engine->createTransactionId(), bmp, index));
    });
    logIt();
    return;
  }
  McastId const id(index);
  // Must come before the rewrite: the shadow still holds the value from before the error and would
  // go on vouching for an entry that the hardware has lost.
  p->invalidateL2mcEntryInHwShadow(id);
  // A programmed group takes precedence over a pending one with the same id. Either way the whole
  // group is handed to the write path, not just the part for the failing module.
  if (Qit::Ptr<HwGroup const> const programmed = hwMcastGrpEntry(id)) {
    MTRACE(1, "correctL2mcParityError correcting the parity error...");
    writeGroupToHardware(programmed);
  } else if (Qit::Ptr<PendingMcastGroup> const pending = pendingMcastGroup(id)) {
    QIT_ASSERT_TEXT(pending->hwBitmap(), "hwBmp");
    MTRACE(1, "correctL2mcParityError mcast entry found in the pending list");
    MTRACE(1, "correctL2mcParityError correcting the parity error...");
    writeGroupToHardware(pending->hwBitmap());
  } else {
    // No group uses this id, so an empty entry is the right content.
    sendToModule(clearEntry);
  }
  logIt();
}

// ---- hardware group table debug commands ----

void KeldaL2McastHelper::showHardwareMcastGroupTable(Qit::U32 socket, bool showDiff, bool all,
                                                     Qit::U32 mcIdx) {
  // One request at a time, because the request, its id and the read records are shared by all
  // reads in flight.
  if (!mcastGroupHwCliRequest().empty()) {
    say(socket, "still handling the ongoing request, please try again later\n");
    ::close(static_cast<int>(socket));
    return;
  }
  // The request and its new id must both be in place before the first read is issued: each read
  // captures the id and later compares it to see whether it still belongs to the current request.
  mcastGroupHwCliRequestIs(McastGroupHwCliRequest(socket, showDiff));
  mcastGroupHwCliReqIdInc(1);
  // The answer comes when the reads are in, after the command has returned: the request's ending closes
  // the descriptor, so the command machinery must not.
  Agent::takeCommandSocket(socket);
  // A counted pointer rather than a plain this, since reads deferred behind a bulk read keep the
  // helper in their closures after this call has ended.
  Qit::Ptr<KeldaL2McastHelper> const self(this);
  if (!all) {
    readHardwareMcastGroupEntry(self, McastId(mcIdx));
  } else {
    // Ids 1 to 3 are looked up by hand and shown only if a group is programmed or pending under
    // them.
    for (long long reserved = 1; reserved <= 3; ++reserved) {
      McastId const id(reserved);
      if (hwMcastGrpEntry(id) || pendingMcastGroup(id)) readHardwareMcastGroupEntry(self, id);
    }
    // Recycled ids can still be among the allocated ones, so they are filtered out here.
    for (auto it = allocatedMcastIdIteratorConst(); it; ++it)
      if (!recycledMcastIdIteratorConst().isMemberOf(it.key())) readHardwareMcastGroupEntry(self, it.value());
  }
  // A request that issued no read (no group, no module) has nothing to wait for.
  if (!mcastGroupHwCliRequest().empty() && readsOutstanding() == 0) mcastGroupHwCliRequestCleanup();
}

// Also counts the placeholders of reads that wait for a bulk read, so a request whose reads are
// all deferred does not look finished.
std::size_t KeldaL2McastHelper::readsOutstanding() const {
  std::size_t n = 0;
  for (auto it = readPendingMcastGroupIteratorConst(); it; ++it) n += it.value()->pendingOperationSize();
  return n;
}

// Opens one record for the group and, for each module, a raw buffer sized by the chip's ports. The
// record, the pending operation and the engine share that buffer, and showHardwareMcastGroupEntry
// prints from it.
void readHardwareMcastGroupEntry(Qit::Ptr<KeldaL2McastHelper> const& helper, McastId const& mcastId) {
  MTRACE(1, "readHardwareMcastGroupEntry mcastId %lld", mcastId.value());
  Qit::Ptr<ReadPendingMcastGroup> const record = helper->readPendingMcastGroupIs(mcastId);
  for (auto it = helper->mcastChipProgrammerIteratorConst(); it; ++it) {
    KeldaCentral::ModId const m = it.key();
    Qit::Ptr<McastChipProgrammer> const p = it.value();
    KeldaCentral::ChipAttributes const* const chip = KeldaCentral::keldaAttributes()->chip(p->chipInfo());
    QIT_ASSERT_TEXT(chip, "chipAttributes");
    Qit::Ptr<RawUnitBitmap> const raw = record->rawUnitBmpIs(m, chip->portsPerChip());
    Qit::U32 const reqId = helper->mcastGroupHwCliReqId();
    auto issue = [helper, m, mcastId, raw, reqId] {
      // A deferred read can outlive its request. If request 7 has ended and request 8 is running,
      // the ids differ and the read is dropped instead of being counted for the wrong request.
      if (helper->mcastGroupHwCliReqId() != reqId || helper->mcastGroupHwCliRequest().empty()) return;
      Qit::Ptr<ReadPendingMcastGroup> const rec = helper->readPendingMcastGroup(mcastId);
      if (!rec) return;
      Qit::U64 const tid = helper->engineOf(m)->createTransactionId();
      // The operation is entered in the record before the engine gets the read, under the same
      // transaction id, so the group already counts as waiting when the read goes out.
      rec->pendingOperationIs(SchanReadPendingOperation(m, tid, raw));
      helper->addReadPendingOperation(m, tid, mcastId, raw);
    };
    if (p->bulkReadInProgress()) {
      // Read once the module's table is back in its shadow: the group waits for the module (a read no
      // engine hands out stands for it) and is printed with it.
      record->pendingOperationIs(SchanReadPendingOperation(m, SchanMcastGroupPendingOperation::notSent, raw));
      helper->whenBulkReadDone(m, issue);
    } else {
      issue();
    }
  }
}

// Prints one group with a single write. Without the diff option each module gets a line; with it
// only modules where the hardware disagrees do, so a matching group shows just its heading.
void KeldaL2McastHelper::showHardwareMcastGroupEntry(McastId const& mcastId) {
  MTRACE(1, "showHardwareMcastGroupEntry mcastId %lld", mcastId.value());
  McastGroupHwCliRequest const request = mcastGroupHwCliRequest();
  Qit::U32 const socket = request.socket();
  std::string out = formatText("mcId=%lld:\n", mcastId.value());
  Qit::Ptr<ReadPendingMcastGroup> const record = readPendingMcastGroup(mcastId);
  if (!record) {
    say(socket, out);
    return;
  }
  std::optional<long long> const flood = floodGroupId();
  for (auto it = record->rawUnitBmpIteratorConst(); it; ++it) {
    KeldaCentral::ModId const m = it.key();
    Qit::Ptr<RawUnitBitmap> const raw = it.value();
    Qit::U32 const maxPorts = raw->maxPorts();
    // Rounds up to whole words: 128 ports take 4 words, 130 take 5. More than 5 words is refused
    // before the bitmap is indexed.
    Qit::U32 const nWords = (maxPorts + 31) / 32;
    if (nWords > 5)
      Qit::throwRangeException(
          "PerUnitBitmapWordIndex::value < 0 or > PerUnitBitmapWordIndex::max not allowed");
    Kest::PerUnitBitmap const hw = raw->data();
    auto hwLine = [&] {
      std::string s = "hwbmp =";
      // Highest word first, so the line reads like one long hexadecimal number.
      for (int w = static_cast<int>(nWords) - 1; w >= 0; --w) s += " " + hexWord(hw.word(w));
      return s + "\n";
    };
    if (!request.showDiff()) {
      out += formatText("          modId = %2d:     ", static_cast<int>(m.value())) + hwLine();
      continue;
    }
    Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(m);
    // Stays all zero if the module has no programmer or no shadow entry, and then any hardware bit
    // counts as a difference.
    Kest::PerUnitBitmap shadow;
    if (p)
      if (Qit::Ptr<SingleChipBitmap const> const s = p->readL2mcEntryFromHwShadow(mcastId)) shadow = s->bmp();
    // What the software expects in this module: the flood bitmap for the flood group, the module's
    // slice of the group if the mapper knows the module, or the pruned bitmap for a fabric module
    // the mapper does not know. In other cases it stays empty.
    Kest::PerUnitBitmap software;
    if (flood && *flood == mcastId.value()) {
      if (p && p->floodBmp()) software = p->floodBmp()->bmp();
    } else if (Qit::Ptr<HwGroup const> const group = groupOf(mcastId)) {
      if (intfToBitmapPositionMapper()->unitIdToBmpIndex(m)) {
        software = createSingleChipBitmapForModule(m, group)->bmp();
      } else {
        auto const* fcsd = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(acsd().ptr());
        if (fcsd && fcsd->modInfoCache(m).isFabric() && pruningSm())
          software =
              pruningSm()->getPrunedBitmap(group->hardwareShadow(), m, false, intfToBitmapPositionMapper());
      }
    }
    // Masks the bits past the last port. With 130 ports the remainder is 2 and the mask is 3; a
    // remainder of 0 needs all ones, as the shift formula would give 0 and hide the whole word.
    Qit::U32 const lastMask = maxPorts % 32 ? (Qit::U32(1) << (maxPorts % 32)) - 1 : ~Qit::U32(0);
    bool differs = false;
    for (Qit::U32 w = 0; w < nWords; ++w) {
      Qit::U32 const mask = w + 1 == nWords ? lastMask : ~Qit::U32(0);
      int const wi = static_cast<int>(w);
      // Comparing the hardware with both copies is enough: if shadow and software differ from each
      // other, at least one of them differs from the hardware too.
      if (((hw.word(wi) ^ shadow.word(wi)) & mask) || ((hw.word(wi) ^ software.word(wi)) & mask))
        differs = true;
    }
    if (!differs) continue;
    out += formatText("          modId = %2d:     swbmp = %08x-%08x-%08x-%08x\n", static_cast<int>(m.value()),
                      software.word(3) & lastMask, software.word(2), software.word(1), software.word(0));
    out += formatText("                      shadowbmp = %08x-%08x-%08x-%08x\n", shadow.word(3) & lastMask,
                      shadow.word(2), shadow.word(1), shadow.word(0));
    out += std::string(26, ' ') + hwLine();
  }
  say(socket, out);
}

void KeldaL2McastHelper::mcastGroupHwCliRequestCleanup() {
  MTRACE(1, "mcastGroupHwCliRequestCleanup socket: %u reqId:%u", mcastGroupHwCliRequest().socket(),
         mcastGroupHwCliReqId());
  // The records go first, so a deferred read that still fires finds nothing to add to. The socket
  // is closed while the request still holds it, with 0 meaning none, and emptying the request at
  // the end lets the next command in.
  readPendingMcastGroupDelAll();
  if (mcastGroupHwCliRequest().socket() != 0) ::close(static_cast<int>(mcastGroupHwCliRequest().socket()));
  mcastGroupHwCliRequestIs(McastGroupHwCliRequest());
}

void KeldaL2McastHelper::clearShadowMcastGroupTable(Qit::U32 socket) {
  MTRACE(1, "clearShadowMcastGroupTable socket: %d", socket);
  if (!mcastGroupShadowCliRequest().empty()) {
    say(socket, "Re-programming in progress, please try again\n");
    ::close(static_cast<int>(socket));
    return;
  }
  mcastGroupShadowCliRequestIs(McastGroupShadowCliRequest(socket));
  // The success line may come after the command has returned, when the last group is written again; the
  // request's ending closes the descriptor.
  Agent::takeCommandSocket(socket);
  // Nothing has been touched yet at this point: with groups pending or a module deferring its
  // writes, the command gives up before any shadow is reset.
  bool busy = pendingMcastGroupSize() != 0;
  for (auto it = mcastChipProgrammerIteratorConst(); it && !busy; ++it) busy = moduleDefersWrites(it.value());
  if (busy) {
    say(socket, "Still writing to the hardware, please try again\n");
    mcastGroupShadowCliRequestCleanup();
    return;
  }
  for (auto it = mcastChipProgrammerIteratorConst(); it; ++it) {
    Qit::Ptr<McastChipProgrammer> const p = it.value();
    // The generation id is carried over the reset, so the module keeps the same id although its
    // shadow is emptied.
    Qit::U32 const genId = p->hwShadowGenId();
    p->resetL2mcHwShadow();
    p->hwShadowGenIdIs(genId);
  }
  // Runs only after all shadows are reset, since a group can span several modules.
  for (auto it = hwMcastGrpEntryIteratorConst(); it; ++it)
    if (it.value()) writeGroupToHardware(it.value());
  // Groups that still wait for the hardware show up as pending. With none left the request ends
  // here; otherwise it stays open, and further clear commands are turned away until it is cleaned
  // up.
  if (pendingMcastGroupSize() == 0) {
    say(socket, "Hardware shadow state got cleared. No-op to the hardware\n");
    mcastGroupShadowCliRequestCleanup();
  } else {
    say(socket, "Hardware shadow state got cleared.\nResync'ing hardware state from the software ...\n");
  }
}

void KeldaL2McastHelper::mcastGroupShadowCliRequestCleanup() {
  MTRACE(1, "mcastGroupShadowCliRequestCleanup socket: %u", mcastGroupShadowCliRequest().socket());
  // The descriptor has to be closed before the request is replaced, because the request is what
  // holds its number.
  if (mcastGroupShadowCliRequest().socket() != 0)
    ::close(static_cast<int>(mcastGroupShadowCliRequest().socket()));
  mcastGroupShadowCliRequestIs(McastGroupShadowCliRequest());
}

// ---- per-module status ----

std::string KeldaL2McastHelper::moduleStatusLines() const {
  // Starts empty, so with no modules the result is an empty string. The casts below match the
  // arguments to the printf-style formats, which the compiler checks for formatText.
  std::string out;
  for (auto it = mcastChipProgrammerIteratorConst(); it; ++it) {
    Qit::Ptr<McastChipProgrammer> const p = it.value();
    out += "\n" + std::string(70, '-') + "\n";
    out += formatText("                   Mcast Module %d\n", static_cast<int>(it.key().value()));
    out += std::string(70, '-') + "\n";
    out += formatText("Number of unsynced groups                  %10u\n",
                      static_cast<unsigned>(p->unsyncedGroupSize()));
    out += formatText("Number of write-cmds                       %10u\n", p->numSchanWriteCmds());
    out += formatText("Number of write-cmds for reserved groups   %10u\n",
                      p->numSchanWriteCmdsOnReservedEntries());
    out += formatText("Number of read-cmds                        %10u\n", p->numSchanReadCmds());
    out += formatText("Number of clear-cmds                       %10u\n", p->numSchanClearCmds());
    out += formatText("Number of bulk-read-cmds                   %10u\n", p->numSchanBulkReadCmds());
  }
  return out;
}

}  // namespace KeldaL2
