/*
 * Builds the programmers for three chip families and, for two of them, clears the hit bits of the
 * MAC table by queuing bulk memory writes. A clear takes the table size from the shadow, turns it
 * into a count of chunks through numHitBitsPerHitSa_, limits that count to what the chip's memory
 * holds, gathers the writes in one batch and passes the batch to cmdEnqIs. The constructors and
 * setters keep numHitBitsPerHitSa_ non-zero because the clear divides by it. Each free factory
 * goes through its class's static creator, which turns notification on after construction.
 */
#include "mac/program/KeldaL2T2MacAddrHelper.h"

#include <algorithm>

#include "KeldaCentral/WriteMemSchanCmds.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

// Without a shadow the size is 0, so the chunk count is 0 and a clear queues no writes.
std::uint32_t tableSize(KeldaSchanMacProgrammer const& p) {
  return p.macTblShadow() ? p.macTblShadow()->macTblSize() : 0;
}
std::uint32_t hitbitDmaAddr(KeldaSchanMacProgrammer const& p) {
  return p.macHelper() != nullptr ? p.macHelper()->hitbitDmaAddr() : 0;
}

// The catalogue records of `ids` that the module's chip has; a missing one is traced and left out.
std::vector<L2MemRegParam::PtrConst> hitSaMemories(KeldaSchanMacProgrammer const& p,
                                                   std::initializer_list<L2MemRegId> ids) {
  // Only non-null records go in, so callers dereference the elements without a test. The order of
  // `ids` is kept and becomes the order of the writes within a chunk.
  std::vector<L2MemRegParam::PtrConst> out;
  for (L2MemRegId id : ids) {
    if (L2MemRegParam::PtrConst r = L2MemRegInfo::memRegParam(p.chipModel(), id)) {
      out.push_back(r);
    } else {
      QTRACE(t2MacTrace(), 0,
             "clearHitSABits"
                 << " modId: " << p.modId() << " chipModel " << p.chipModel() << " has no memory "
                 << static_cast<unsigned>(id) << ", skipped");
    }
  }
  return out;
}

}  // namespace

// ---- KeldaT2
// -----------------------------------------------------------------------------------------------

Qit::Ptr<KeldaT2SchanMacProgrammer> KeldaT2SchanMacProgrammer::KeldaT2SchanMacProgrammerIs(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  // Notification is turned on as a separate step after the whole constructor chain has run, so
  // whatever it sets off meets a complete object.
  Qit::Ptr<KeldaT2SchanMacProgrammer> p =
      new KeldaT2SchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper);
  p->hasNotificationActiveIs(true);
  return p;
}

KeldaT2SchanMacProgrammer::KeldaT2SchanMacProgrammer(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper)
    : KeldaSchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) {
  // Gives the divisor a usable value before any setter call. With 4, a table of 65536 addresses
  // takes 16384 hit words.
  numHitBitsPerHitSa_ = 4;
  l2xVersionIs(1);
}

// Refuses zero and keeps the earlier value, since clearHitSABits divides by this field. A new
// value counts from the next clear; batches already built don't change.
void KeldaT2SchanMacProgrammer::numHitBitsPerHitSaIs(std::uint8_t n) {
  if (n == 0) {
    // The cast makes the trace show a number; a std::uint8_t would normally be streamed as a
    // character.
    QTRACE(t2MacTrace(), 0, "numHitBitsPerHitSaIs 0 refused; stays " << unsigned(numHitBitsPerHitSa_));
    return;
  }
  numHitBitsPerHitSa_ = n;
}

// Both divisions are integer ones, so `chunks` counts whole chunks. For example, if
// hitBitChunkWords were 64, a table of 65536 addresses with 4 bits per word would give 65536 / 4 /
// 64 = 256 chunks.
void KeldaT2SchanMacProgrammer::clearHitSABits() {
  QTRACE(t2MacTrace(), 0, "clearHitSABits");
  std::uint32_t const chunks = tableSize(*this) / numHitBitsPerHitSa_ / hitBitChunkWords;
  Qit::Ptr<KeldaL2SchanCmds> const batch = keldaL2SchanCmdsFactory(0);
  // All three views clear the same words, at the plain view's addresses.
  std::vector<L2MemRegParam::PtrConst> const mems =
      hitSaMemories(*this, {l2HitSaOnly, l2HitSaOnlyX, l2HitSaOnlyY});
  // Looked up apart from `mems`, whose first element may be another view when the plain one is
  // missing. The plain record supplies the start address and the limit for all views, so without
  // it nothing is queued, even if the X or Y view exists.
  L2MemRegParam::PtrConst const plain = L2MemRegInfo::memRegParam(chipModel(), l2HitSaOnly);
  std::uint32_t const h = hver();
  if (plain) {
    // The shadow's table size is the system's; a module of a smaller chip clears only its own words.
    std::uint32_t const own = std::min(chunks, plain->maxEntries() / hitBitChunkWords);
    // With the 256 chunks above and a plain view of 8192 entries, `own` is min(256, 8192 / 64) =
    // 128, and k runs from 0 to 127.
    for (std::uint32_t k = 0; k < own; ++k) {
      // The address advances by entries, not bytes: chunk k starts hitBitChunkWords * k entries
      // after the view's start.
      std::uint32_t const address = plain->startAddr() + hitBitChunkWords * k;
      // Access type, block and entry size come from each view's own record; only the address is
      // shared. The entry size in bytes must fit the 8-bit argument, so an entry can have at most
      // 63 words (252 bytes).
      for (auto const& m : mems)
        batch->cmdEnq(KeldaCentral::writeMemBulkSchanCmdFactory(
            h, m->accType(), m->dstBlk(), address, hitbitDmaAddr(*this),
            static_cast<std::uint8_t>(4 * m->entryWords()), hitBitChunkWords, cop().fapmask()));
    }
  }
  // The batch is handed over once, after all chunks are in it, and also when it is empty.
  cmdEnqIs(batch);
}

// ---- Torrent
// -----------------------------------------------------------------------------------------------

Qit::Ptr<TorrentMacProgrammer> TorrentMacProgrammer::TorrentMacProgrammerIs(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  Qit::Ptr<TorrentMacProgrammer> p =
      new TorrentMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper);
  p->hasNotificationActiveIs(true);
  return p;
}

TorrentMacProgrammer::TorrentMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                                           KeldaCentral::ModuleInfo const& modInfo,
                                           SchanAccel::Coprocessor const& cop,
                                           Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                                           Qit::Ptr<MacTblShadowIf> const& macTblShadow,
                                           KeldaL2MacAddrSmHelperIf* macHelper)
    : KeldaSchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) {
  // Non-zero from the start, for the same reason as in KeldaT2: the clear divides by it.
  numHitBitsPerHitSa_ = 4;
  l2xVersionIs(1);
}

// Zero is turned away here too, leaving the current divisor in force.
void TorrentMacProgrammer::numHitBitsPerHitSaIs(std::uint8_t n) {
  if (n == 0) {
    QTRACE(t2MacTrace(), 0, "numHitBitsPerHitSaIs 0 refused; stays " << unsigned(numHitBitsPerHitSa_));
    return;
  }
  numHitBitsPerHitSa_ = n;
}

// Works like the KeldaT2 clear but on a single memory, so the limit, the address and the access
// details all come from the same record.
void TorrentMacProgrammer::clearHitSABits() {
  QTRACE(t2MacTrace(), 0, "clearHitSABits");
  std::uint32_t const chunks = tableSize(*this) / numHitBitsPerHitSa_ / hitBitChunkWords;
  Qit::Ptr<KeldaL2SchanCmds> const batch = keldaL2SchanCmdsFactory(0);
  std::vector<L2MemRegParam::PtrConst> const mems = hitSaMemories(*this, {l2HitSaOnly});
  // If the chip lacks the memory, `mems` is empty, the loop is passed over and an empty batch goes
  // to cmdEnqIs.
  for (auto const& m : mems) {
    // The shadow's table size is the system's; a module of a smaller chip clears only its own words.
    std::uint32_t const own = std::min(chunks, m->maxEntries() / hitBitChunkWords);
    for (std::uint32_t k = 0; k < own; ++k)
      batch->cmdEnq(KeldaCentral::writeMemBulkSchanCmdFactory(
          hver(), m->accType(), m->dstBlk(), m->startAddr() + hitBitChunkWords * k, hitbitDmaAddr(*this),
          static_cast<std::uint8_t>(4 * m->entryWords()), hitBitChunkWords, cop().fapmask()));
  }
  cmdEnqIs(batch);
}

// ---- PseudoT2 and the factories
// ----------------------------------------------------------------------------

Qit::Ptr<PseudoT2SchanMacProgrammer> PseudoT2SchanMacProgrammer::PseudoT2SchanMacProgrammerIs(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  // Follows the same two steps as the other creators: construct fully, then turn notification on.
  Qit::Ptr<PseudoT2SchanMacProgrammer> p =
      new PseudoT2SchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper);
  p->hasNotificationActiveIs(true);
  return p;
}

// Use this or the static creator rather than a bare `new`, which would leave out the step that
// turns notification on.
Qit::Ptr<KeldaT2SchanMacProgrammer> keldaT2SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  return KeldaT2SchanMacProgrammer::KeldaT2SchanMacProgrammerIs(timerWheel, modInfo, cop, fcsd, macTblShadow,
                                                                macHelper);
}
Qit::Ptr<TorrentMacProgrammer> torrentMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  return TorrentMacProgrammer::TorrentMacProgrammerIs(timerWheel, modInfo, cop, fcsd, macTblShadow,
                                                      macHelper);
}
Qit::Ptr<PseudoT2SchanMacProgrammer> pseudoT2SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  return PseudoT2SchanMacProgrammer::PseudoT2SchanMacProgrammerIs(timerWheel, modInfo, cop, fcsd,
                                                                  macTblShadow, macHelper);
}

}  // namespace KeldaL2
