// The MLAG helper's parity repair, its checks and the "EGR_MASK_STATUS" dump.
#include <cstdio>
#include <string>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2HwLogMessages.h"
#include "mlag/KeldaL2MlagHelper.h"

namespace KeldaL2 {

// `text` is pasted unparenthesized after the prefix, so a caller can pass a whole chain of <<
// operands beginning with the method name.
#define MLAG_TRACE(level, text) QTRACE(mlagHelperTrace(), level, "MlagHelper::" << text)

// ---- parity repair ----

void MlagHelper::handleParityEvent(Ozo::ParityEvent::Key const& key) {
  MLAG_TRACE(9, "handleParityEvent"
                    << " modId " << key.modId);
  if (key.tableId != egrMaskParityTableId) return;
  QIT_ASSERT_TEXT(L2MemRegInfo::memRegRecord(chipModel_, l2EgressMask) != nullptr, "memParamInfo");
  KeldaCentral::ModId const modId(key.modId);  // above 64: the range error, nothing changed
  Qit::U32 const index = key.entryIndex;
  if (index >= egrMaskTableSize()) {
    MLAG_TRACE(3, "handleParityEvent"
                      << " modId: " << modId << " index " << index << " too big");
    BLINKLOG(3, "MlagHelper::handleParityEvent modId: %u index %u too big", unsigned(modId.value()), index);
    return;
  }
  // The damaged entry reads as unknown until its rewrite is acknowledged.
  if (Qit::Ptr<HwEgrMaskEntryList> const copy = hwEgrMaskEntryList(modId)) {
    Kest::PerUnitBitmap marker;
    Qit::U32 const ports = maxPortsPerModule();
    // Rounds up to whole 32-bit words: 128 ports give (128 + 31) / 32 = 4 words, 33 ports give 2.
    Qit::U32 const words = (ports + 31) / 32;
    // The filler is nonzero, so a marked entry cannot pass for an empty mask when verify()
    // compares the copy.
    for (Qit::U32 w = 0; w < words; ++w) marker.wordIs(static_cast<int>(w), 0xdeadbeefu);
    copy->hwEgrMaskEntryIs(index, marker);
  }
  if (starting()) {
    MLAG_TRACE(3, "handleParityEvent"
                      << " skip due to starting");
    BLINKLOG(3, "MlagHelper::handleParityEvent skip due to starting");
    return;
  }
  Qit::Ptr<EgrMaskProgrammerSm> const programmer = egrMaskProgrammer(modId);
  if (!programmer) {
    MLAG_TRACE(3, "handleParityEvent"
                      << " skip due to missing programmer");
    BLINKLOG(3, "MlagHelper::handleParityEvent skip due to missing programmer");
    return;
  }
  MLAG_TRACE(7, "handleParityEvent"
                    << " correct modId: " << modId << " index " << index);
  BLINKLOG(7, "MlagHelper::handleParityEvent correct modId: %u index %u", unsigned(modId.value()), index);
  updateEgrMask(index, modId);
  // The rewrite has been requested by now. Without fcsd_, or when the event's record does not ask
  // for it, only the correction log is left out.
  if (!fcsd_) return;
  Ozo::ParityEvent const event = fcsd_->parityEvent(key);
  if (!event.logCorrection) return;
  logParityCorrected(programmer->chipName(), static_cast<int>(key.tableId), static_cast<int>(index));
}

// ---- checks ----

bool MlagHelper::verify() const {
  MLAG_TRACE(5, "verify");
  BLINKLOG(5, "MlagHelper::verify");
  if (starting()) {
    MLAG_TRACE(7, "verify"
                      << " still starting");
    return false;
  }
  if (!unprogrammedModules_.empty()) {
    auto const& [m, model] = *unprogrammedModules_.begin();
    MLAG_TRACE(3, "verify"
                      << " modId " << m << " chipModel " << model << " is not programmed");
    return false;
  }
  for (auto const& [m, programmer] : egrMaskProgrammer_) {
    // Membership is settled before mlagPbmp(m) is read further down, so a module without a mask
    // fails here and not as a mismatch.
    if (!mlagPbmpIteratorConst().isMemberOf(m)) {
      MLAG_TRACE(7, "verify"
                        << " no egrMask for modId " << m);
      return false;
    }
    // The list checks come before the comparisons because an entry still queued, blocked, waiting
    // for retry or in flight may not have reached the hardware copy yet.
    if (programmer->updateListSize() != 0) {
      MLAG_TRACE(7, "verify"
                        << " modId " << m << " updateList is not empty ");
      return false;
    }
    if (programmer->blockedListSize() != 0) {
      MLAG_TRACE(7, "verify"
                        << " modId " << m << " blockedList is not empty ");
      return false;
    }
    if (programmer->retryListSize() != 0 || programmer->bulkRetryWaiting()) {
      MLAG_TRACE(7, "verify"
                        << " modId " << m << " failed writes wait to be posted again ");
      return false;
    }
    // Both helper objects may be null; a null one counts as having nothing outstanding.
    if (programmer->egrMaskSchanSm() && programmer->egrMaskSchanSm()->requestSize() != 0) {
      MLAG_TRACE(7, "verify"
                        << " modId " << m << " request list is not empty ");
      return false;
    }
    if (programmer->schanCompletedReq() && programmer->schanCompletedReq()->operationSize() != 0) {
      MLAG_TRACE(7, "verify"
                        << " modId " << m << " completed request list is not empty ");
      return false;
    }
    // Builds the mask afresh from the port collection, so a stored mask that has drifted from it
    // is caught. With ports 3/5 and 4/7 (module/port) in the collection, module 3 gets bit 5 only.
    Kest::PerUnitBitmap recomputed;
    for (auto it = mlagPortIteratorConst(); it; ++it) {
      if (it.key().module == m.value()) recomputed.bitSet(it.key().port);
    }
    Kest::PerUnitBitmap const bitmap = mlagPbmp(m);
    if (bitmap != recomputed) {
      MLAG_TRACE(3, "verify"
                        << " egrMask " << bitmap << " for modId " << m << " does not match " << recomputed);
      return false;
    }
    Qit::U32 const size = egrMaskTableSize();
    Qit::U32 const ports = maxPortsPerModule();
    // Keeps the division i / ports below from dividing by zero. A table of size 0 passes, since
    // the loop then never runs.
    if (size != 0 && ports == 0) {
      MLAG_TRACE(3, "verify"
                        << " modId " << m << " no ports per module: indexes have no source module");
      return false;
    }
    Qit::Ptr<HwEgrMaskEntryList> const copy = hwEgrMaskEntryList(m);
    for (Qit::U32 i = 0; i < size; i = (i + 1) & 0xffffu) {
      // Tested inside the loop, so a missing copy matters only when the table has entries.
      if (!copy) {
        MLAG_TRACE(3, "verify"
                          << " no hwEgrMaskList for modId " << m);
        return false;
      }
      Kest::PerUnitBitmap const hw = copy->hwEgrMaskEntry(i);
      // An index is source module * ports + source port. With 128 ports and m = 2, indexes 256 to
      // 383 come from the module itself and must be empty. This case is tested first, so it also
      // covers peer link ports on that module.
      if (i / ports == m.value()) {
        if (!hw.empty()) {
          MLAG_TRACE(3, "verify"
                            << " peer link egrMask does not match"
                            << " modId " << m << " index " << i << " bitmap " << Kest::PerUnitBitmap()
                            << " hwBitmap " << hw);
          return false;
        }
      } else if (peerLinkPortIndexIteratorConst().isMemberOf(i)) {
        // A peer link source on another module must carry the full MLAG mask; the remaining
        // sources must have an empty one.
        if (hw != recomputed) {
          MLAG_TRACE(3, "verify"
                            << " peer link egrMask does not match"
                            << " modId " << m << " index " << i << " bitmap " << recomputed << " hwBitmap "
                            << hw);
          return false;
        }
      } else if (!hw.empty()) {
        MLAG_TRACE(3, "verify"
                          << " none peerlink egrMask does not match"
                          << " modId " << m << " index " << i << " bitmap " << recomputed << " hwBitmap "
                          << hw);
        return false;
      }
      // The index wraps at 16 bits: after 0xffff it would return to 0, and with a table of 65536
      // entries or more the loop condition would stay true forever.
      if (i == 0xffffu) break;
    }
  }
  MLAG_TRACE(7, "verify"
                    << " return true");
  return true;
}

// Asserts that the helper's collections agree with what the caller believes about the interface.
// An interface without a port id is logged and skipped, not asserted on.
void MlagHelper::verifyIntf(Nexo::IntfId intf, bool inPeerLink, bool isMlagIntf) {
  QTRACE(mlagHelperTrace(), 8,
         "verifyIntf"
             << " intf " << intf << " isPeerLink: " << (inPeerLink ? 1 : 0)
             << " isMlagIntf: " << (isMlagIntf ? 1 : 0));
  std::optional<KeldaCentral::KeldaPortId> const sp = portOf(intf);
  if (!sp) {
    MLAG_TRACE(3, "verifyIntf"
                      << "keldaIntfToPortId failed on intf: " << intf);
    BLINKLOG(3, "MlagHelper::verifyIntfkeldaIntfToPortId failed on intf: %s", intf.stringValue().c_str());
    return;
  }
  // Same index layout as in verify(), cut to 16 bits: with 128 ports, module 2 port 5 gives 2 *
  // 128 + 5 = 261.
  Qit::U32 const index = (maxPortsPerModule() * Qit::U32(sp->module) + sp->port) & 0xffffu;
  QIT_ASSERT_TEXT(peerLinkPortIndexIteratorConst().isMemberOf(index) == inPeerLink,
                  "peerLinkPortIndexIteratorConst().isMemberOf( index ) == inPeerLink");
  QIT_ASSERT_TEXT(mlagPortIteratorConst().isMemberOf(*sp) == isMlagIntf,
                  "mlagPortIteratorConst().isMemberOf( sp ) == isMlagIntf");
}

// ---- the status dump ----

void MlagHelper::showEgrMaskStatus(Qit::U32 socket) {
  MLAG_TRACE(5, "showEgrMaskStatus");
  BLINKLOG(5, "MlagHelper::showEgrMaskStatus");
  int const fd = static_cast<int>(socket);
  if (chipModel_ == 0) {
    writeAllFd(fd, "no switch asic seen yet\n");
    return;
  }
  std::string out = "Egress Mask Status: \n";
  out += "Egress Mask: \n";
  char line[128];
  for (auto it = mlagPbmpIteratorConst(); it; ++it) {
    Kest::PerUnitBitmap const& b = it.value();
    // The highest word is printed first, so the four words read as one 128-bit number with word0
    // at the right.
    std::snprintf(line, sizeof line, " module %-2d [ %08x %08x %08x %08x ] \n", int(it.key().value()),
                  b.word3(), b.word2(), b.word1(), b.word0());
    out += line;
  }
  // An entry here also makes verify() answer false, so these lines can explain a "Stable : False"
  // at the end.
  for (auto const& [m, model] : unprogrammedModules_) {
    std::snprintf(line, sizeof line,
                  " module %-2d not programmed: chip model %u is not the helper's chip model %u\n",
                  int(m.value()), unsigned(model), unsigned(chipModel_));
    out += line;
  }
  out += "Peer Link Port: \n";
  Qit::U32 const ports = maxPortsPerModule();
  for (auto it = peerLinkPortIndexIteratorConst(); it; ++it) {
    Qit::U32 const index = it.key();
    if (ports == 0) {
      // Without ports per module an index has no module and port: it is shown alone.
      std::snprintf(line, sizeof line, " index %-4d\n", int(index));
    } else {
      // Undoes the index formula: with 128 ports, 261 is shown as module 261 / 128 = 2, port 261 %
      // 128 = 5.
      std::snprintf(line, sizeof line, " module %-2d port %-3d index %-4d\n", int(index / ports),
                    int(index % ports), int(index));
    }
    out += line;
  }
  writeAllFd(fd, out);
  std::snprintf(line, sizeof line, "Stable : %s\n", verify() ? "True" : "False");
  writeAllFd(fd, line);
}

}  // namespace KeldaL2
