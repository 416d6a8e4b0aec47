// Building the command batch of one L2MC request (MulticastSchanSm::getMulticastEgressSchanCmds).
#include <algorithm>
#include <optional>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mcast/KeldaL2McastSchanBatches.h"
#include "mcast/KeldaL2McastSchanCmds.h"
#include "mcast/KeldaL2McastSchanSm.h"

namespace KeldaL2 {

namespace {

// The static reference is looked up on first use and kept, so later messages skip the lookup by
// name.
Qit::TraceHandle& engineTrace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("KeldaL2NonUnicastSchanSm");
  return h;
}

// Entries 0 to 3 are reserved for the system's own groups, and so is the flood group's entry.
constexpr Qit::I64 lastReservedEntry = 3;

// With a flood index of 50, entries 2 and 50 are reserved and 51 is not. While no flood index is
// known, only the fixed low range counts.
bool isReservedEntry(Qit::I64 groupIndex) {
  if (groupIndex <= lastReservedEntry) return true;
  std::optional<std::int64_t> const flood = Ozo::MulticastOverflow::instance().floodGroupIndex();
  return flood && *flood == groupIndex;
}

}  // namespace

// Turns one request into a batch tagged with its transaction id. A null result means the request
// fails; an empty batch means there was nothing to do, so callers must keep the two apart. The
// checks that hold for every kind come first, so a request they fail leaves the counters
// untouched.
Qit::Ptr<KeldaL2SchanCmdsBase> MulticastSchanSm::getMulticastEgressSchanCmds(
    Qit::ValidPtr<SchanMulticastOperation> const& op) {
  QTRACE(engineTrace(), 8, "getMulticastEgressSchanCmds");
  BLINKLOG(8, "getMulticastEgressSchanCmds");
  Qit::U64 const id = op->transactionId();
  SchanNonUnicastOperationType const kind = op->opType();
  if (kind != schanWrite && kind != schanRead && kind != schanClear && kind != schanBulkRead) {
    QTRACE(engineTrace(), 2, "unknown SchanAccel command request");
    BLINKLOG(2, "unknown SchanAccel command request");
    QIT_ASSERT_TEXT(false, "unknown SchanAccel command request");
  }
  // A chip without an L2MC table (model 5) never gets a command: the request fails.
  if (!L2MemRegInfo::memRegParam(chipModel(), l2Mc)) {
    QTRACE(engineTrace(), 2,
           "getMulticastEgressSchanCmds chip model " << chipModel()
                                                     << " has no L2MC table: failing transactionId " << id);
    BLINKLOG(2, "getMulticastEgressSchanCmds chip model %u has no L2MC table: failing transactionId %llu",
             chipModel(), static_cast<unsigned long long>(id));
    return nullptr;
  }
  // The chip's attributes supply the `hver` that the factories of all four kinds of command take,
  // so no command can be built without them.
  KeldaCentral::ChipAttributes const* const attrs =
      KeldaCentral::keldaAttributes()->chip(moduleInfo().chipInfo);
  if (attrs == nullptr) {
    QTRACE(engineTrace(), 2,
           "getMulticastEgressSchanCmds no chip attributes for module " << modId()
                                                                        << ": failing transactionId " << id);
    BLINKLOG(2, "getMulticastEgressSchanCmds no chip attributes: failing transactionId %llu",
             static_cast<unsigned long long>(id));
    return nullptr;
  }
  std::uint32_t const hver = attrs->hver();
  auto const mcIndex = static_cast<std::uint16_t>(op->groupIndex());
  SchanAccel::Fapmask const cmdMask = cop().fapmask();
  // Either pointer may be null. Counting is then skipped for that one, and writes, reads and
  // clears still go ahead; a bulk read also needs the programmer for its shadow.
  McastChipProgrammerSchanIf* const prog = mcastChipProgrammer();
  McastHelperSchanIf* const helper = mcastHelper();

  switch (kind) {
    case schanWrite: {
      // Each request is counted twice, once for its module and once in the manager's total across
      // modules, which `showL2Status` prints.
      if (prog) prog->numSchanWriteCmdsInc(1);
      if (helper) helper->totalNumSchanWriteCmdsInc(1);
      if (isReservedEntry(op->groupIndex())) {
        // Reserved writes are counted in addition to the plain count above, so they are a part of
        // it: three writes of which one goes to entry 2 give 3 and 1.
        if (prog) prog->numSchanWriteCmdsOnReservedEntriesInc(1);
        if (helper) helper->totalNumSchanWriteCmdsOnReservedEntriesInc(1);
      }
      Qit::Ptr<NonUcastSchanCmds> batch = nonUcastSchanCmdsFactory(id, this);
      batch->cmdEnq(
          multicastEgressSetSchanCmdFactory(hver, mcIndex, cmdMask, chipModel(), op->singleChipBitmap()));
      return batch;
    }
    case schanRead: {
      if (prog) prog->numSchanReadCmdsInc(1);
      if (helper) helper->totalNumSchanReadCmdsInc(1);
      Qit::Ptr<NonUcastSchanCmds> batch = nonUcastSchanCmdsFactory(id, this);
      batch->cmdEnq(
          multicastEgressGetSchanCmdFactory(hver, mcIndex, cmdMask, chipModel(), op->rawBmp(), modId()));
      return batch;
    }
    case schanClear: {
      if (prog) prog->numSchanClearCmdsInc(1);
      if (helper) helper->totalNumSchanClearCmdsInc(1);
      Qit::Ptr<NonUcastSchanCmds> batch = nonUcastSchanCmdsFactory(id, this);
      batch->cmdEnq(multicastDestroySchanCmdFactory(hver, mcIndex, cmdMask, chipModel()));
      return batch;
    }
    // Sharing the branch with default gives the switch a return on every path.
    case schanBulkRead:
    default: {
      // Counts the request, not its commands: a read split into three chunks adds 1. It also comes
      // before the shadow check, so a bulk read that fails there has been counted.
      if (prog) prog->numSchanBulkReadCmdsInc(1);
      if (helper) helper->totalNumSchanBulkReadCmdsInc(1);
      Qit::Ptr<MulticastTblReadSchanCmds> batch = multicastTblReadSchanCmdsFactory(id, this);
      std::uint32_t const bulkSize = op->bulkSize();
      // Rounds up, so that a remainder gets a command of its own. If the chunk were 100 entries, a
      // bulkSize of 250 would give (250 + 99) / 100 = 3 commands and a bulkSize of 200 would give
      // 2.
      std::uint32_t const n = (bulkSize + (mcastBulkReadChunk - 1)) / mcastBulkReadChunk;
      // A request for no entries succeeds with an empty batch. Testing this before the shadow lets
      // it succeed even on a module that has none.
      if (n == 0) return batch;
      std::uint8_t* const dmabuf = prog ? prog->hwShadowPtr() : nullptr;
      if (dmabuf == nullptr) {
        // The commands' recovery writes into the shadow: without one no bulk read can be made.
        QTRACE(engineTrace(), 2,
               "getMulticastEgressSchanCmds no L2MC DMA shadow for module "
                   << modId() << ": failing transactionId " << id);
        BLINKLOG(2, "getMulticastEgressSchanCmds no L2MC DMA shadow: failing transactionId %llu",
                 static_cast<unsigned long long>(id));
        return nullptr;
      }
      for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t const pos = mcastBulkReadChunk * k;
        // Only the last command can be short. With a chunk of 100 and a bulkSize of 250, the
        // positions are 0, 100 and 200 and the counts 100, 100 and 50.
        std::uint32_t const count = std::min(bulkSize - pos, mcastBulkReadChunk);
        // The position counts entries, while the address counts bytes: an entry is `entryWordSize`
        // words of 4 bytes. At position 100 with 5-word entries the command's address lies 2000
        // bytes past the base, so the chunks adjoin without overlap.
        std::uint32_t const dmaAddr = op->dmaBaseAddr() + pos * op->entryWordSize() * 4;
        batch->cmdEnq(multicastBulkReadSchanCmdFactory(hver, cmdMask, dmaAddr, pos, count, chipModel(), l2Mc,
                                                       modId(), dmabuf, this, prog));
      }
      return batch;
    }
  }
}

}  // namespace KeldaL2
