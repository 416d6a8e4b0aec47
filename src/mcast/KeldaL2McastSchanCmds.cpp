/*
 * Builds the request words for writing, clearing and reading one entry of the L2 multicast table,
 * and decodes the read's answer. Each command looks up its chip model's table record whenever it
 * needs a size or an address, so the announced word counts and the filled buffer come from the
 * same entry width. Write and clear share one fill routine and differ in whether it is given a
 * bitmap. The read has its own base class and passes its result to the caller's bitmap object,
 * unless the command was marked skipped beforehand. Write errors set a failed flag, while read
 * errors set the skip flag.
 */
#include "mcast/KeldaL2McastSchanCmds.h"

#include <array>
#include <cstring>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2McEntry.h"
#include "schan/KeldaL2SchanMsg.h"

namespace KeldaL2 {

namespace {

// The handle is looked up on first use and then kept, so it does not depend on the order in which
// static objects of different files are initialised.
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastSchanCmds");
  return handle;
}

// The index counts 32-bit words, so word 1 lands at byte 4. memcpy keeps the access valid for a
// buffer of any alignment and leaves the word in host byte order.
void putWord(std::uint8_t* buf, std::uint32_t i, std::uint32_t w) { std::memcpy(buf + 4 * i, &w, 4); }
std::uint32_t getWord(std::uint8_t const* buf, std::uint32_t i) {
  std::uint32_t w;
  std::memcpy(&w, buf + 4 * i, 4);
  return w;
}

// Word 0 and word 1 of a single-entry request: header and the entry's S-channel address.
void fillHeader(std::uint8_t* buf, std::uint32_t hver, std::uint32_t opcode, L2MemRegParam const& rec,
                std::uint32_t dataBytes, std::uint16_t mcIndex) {
  putWord(buf, 0, keldaSchanHeader(hver, opcode, rec.dstBlk(), rec.accType(), dataBytes));
  // Consecutive entries are one address apart: index 5 is at startAddr() + 5, whatever the entry's
  // width. isFailedAddrValid() repeats this sum, so the two must change together.
  putWord(buf, 1, rec.startAddr() + mcIndex);
}

}  // namespace

L2MemRegParam const& mcastMemParamInfo(std::uint32_t chipModel) {
  L2MemRegParam const* memParamInfo = L2MemRegInfo::memRegRecord(chipModel, l2Mc);
  QIT_ASSERT(memParamInfo);
  return *memParamInfo;
}

// ---- MulticastSchanCmd ----

MulticastSchanCmd::MulticastSchanCmd(std::uint32_t hver, std::uint16_t mcIndex,
                                     SchanAccel::Fapmask const& cmdMask, std::uint32_t chipModel)
    : mcIndex_(mcIndex), cmdMask_(cmdMask), chipModel_(chipModel) {
  hverIs(hver);
}

// For a 3-word entry this is 5 words, or 20 bytes. fillEntry() clears and fills exactly that many,
// so the ring must provide at least this much room.
std::uint32_t MulticastSchanCmd::dwc_write() const { return mcastMemParamInfo(chipModel_).entryWords() + 2u; }

// A null bitmap means clear: the entry stays zero and not valid. A non-null one yields a valid
// entry even if no port is set in it, so the pointer, not its content, decides between the two.
void MulticastSchanCmd::fillEntry(std::uint8_t* buf, Kest::PerUnitBitmap const* bitmap) const {
  L2MemRegParam const& rec = mcastMemParamInfo(chipModel_);
  std::uint32_t const words = rec.entryWords() + 2u;
  // Clearing comes first because the entry view sets only some fields; without it, the other entry
  // bits would carry whatever the buffer held before.
  std::memset(buf, 0, 4 * words);
  // The mask keeps bits 2 to 6 of the byte count, so whole-word lengths up to 124 bytes pass
  // unchanged: 3 words give 12. An entry of 32 words would give 128, which masks to 0.
  fillHeader(buf, hver(), keldaSchanWriteMem, rec, (rec.entryWords() * 4u) & 0x7cu, mcIndex_);
  // The length is read back from the finished header, so the view covers the same number of data
  // bytes as the request announces.
  auto const len = static_cast<std::uint16_t>(keldaSchanDataBytes(getWord(buf, 0)));
  // The entry starts at byte 8, after the header and address words. The view works directly on the
  // request buffer, so the setters below fill the outgoing message.
  L2McEntry entry(KeldaCentral::getChipType(chipModel_), buf + 8, len, false, 0);
  if (bitmap != nullptr) {
    entry.portBitmapIs(*bitmap);
    entry.validIs(1);
  } else {
    entry.validIs(0);
  }
}

void MulticastSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const { fillEntry(buf, nullptr); }

void MulticastDestroySchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const { fillEntry(buf, nullptr); }

MulticastEgressSetSchanCmd::MulticastEgressSetSchanCmd(std::uint32_t hver, std::uint16_t mcIndex,
                                                       SchanAccel::Fapmask const& cmdMask,
                                                       std::uint32_t chipModel,
                                                       Qit::Ptr<SingleChipBitmap const> bmap)
    : MulticastSchanCmd(hver, mcIndex, cmdMask, chipModel), bmap_(std::move(bmap)) {}

void MulticastEgressSetSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  // The bitmap is fetched when the request is built, not when the command is created. A null bmap_
  // gives a default-constructed bitmap, and the entry is still written as valid, unlike in a
  // clear. The local copy outlives the fillEntry() call that takes its address.
  Kest::PerUnitBitmap const bitmap = bmap_ ? bmap_->bmp() : Kest::PerUnitBitmap();
  fillEntry(buf, &bitmap);
}

// ---- MulticastEgressGetSchanCmd ----

MulticastEgressGetSchanCmd::MulticastEgressGetSchanCmd(std::uint32_t hver, std::uint16_t mcIndex,
                                                       SchanAccel::Fapmask const& cmdMask,
                                                       std::uint32_t chipModel,
                                                       Qit::Ptr<RawUnitBitmap> rawBmp,
                                                       KeldaCentral::ModId modId)
    : mcIndex_(mcIndex), cmdMask_(cmdMask), chipModel_(chipModel), rawBmp_(std::move(rawBmp)), modId_(modId) {
  hverIs(hver);
}

std::uint32_t MulticastEgressGetSchanCmd::dwc_read() const {
  // The answer carries no address word, so it is one word shorter than a write request: 4 words
  // for a 3-word entry.
  return mcastMemParamInfo(chipModel_).entryWords() + 1u;
}

void MulticastEgressGetSchanCmd::fillCmdIntoBuf(std::uint8_t* buf) const {
  L2MemRegParam const& rec = mcastMemParamInfo(chipModel_);
  std::memset(buf, 0, 8);
  // The data length is 0 because a read request carries no entry; these two words are the whole
  // message that dwc_write() announces.
  fillHeader(buf, hver(), keldaSchanReadMem, rec, 0, mcIndex_);
}

void MulticastEgressGetSchanCmd::readRespFromBuf(std::uint8_t const* buf) {
  QTRACE(trace(), 8,
         "MulticastEgressGetSchanCmd::"
             << "readRespFromBuf"
             << " mcastId " << mcIndex_ << " modId " << modId_ << " cmdSkipped " << (cmdSkipped_ ? 1 : 0));
  BLINKLOG(8, "MulticastEgressGetSchanCmd::readRespFromBuf mcastId %u modId %u cmdSkipped %d",
           unsigned(mcIndex_), unsigned(modId_.value()), cmdSkipped_ ? 1 : 0);
  // The skip flag has to be set before the answer is handed over, since this is the one place that
  // looks at it. A command without a target bitmap has nowhere to store the result.
  if (cmdSkipped_ || !rawBmp_) return;
  // The answer holds dwc_read() words: a header that claims more data than the entry's words is read as
  // far as the answer goes, never past it; one that claims less holds no whole entry and is not decoded
  // (the requester's bitmap stays as it was, as for a skipped read).
  std::uint32_t const room = 4 * (dwc_read() - 1);
  std::uint32_t const claimed = keldaSchanDataBytes(getWord(buf, 0));
  // With a 3-word entry room is 12: a claim of 8 bytes is rejected here, while a claim of 16 goes
  // on and 12 bytes are read.
  if (claimed < room) {
    QTRACE(trace(), 0,
           "MulticastEgressGetSchanCmd::readRespFromBuf mcastId "
               << mcIndex_ << " modId " << modId_ << ": answer of " << claimed
               << " data bytes is shorter than the entry's " << room << ": not decoded");
    return;
  }
  auto const len = static_cast<std::uint16_t>(room);
  // The view writes nothing here; it reads from a copy so that the ring's answer stays untouched.
  std::array<std::uint8_t, 128> entryBytes{};
  // The entry follows the header directly, so it starts at byte 4 and not at byte 8 as in the
  // write request. The array holds 128 bytes, which limits the entry to 32 words.
  std::memcpy(entryBytes.data(), buf + 4, len);
  L2McEntry const entry(KeldaCentral::getChipType(chipModel_), entryBytes.data(), len, false, 0);
  rawBmp_->dataIs(entry.portBitmap());
}

void MulticastSchanCmd::handleError(SchanAccel::AccelErrorState const& error,
                                    Qit::Ptr<SchanAccel::SchanCmds> const&) {
  QTRACE(trace(), 2,
         "MulticastSchanCmd::"
             << "handleError"
             << " mcastId " << mcIndex_ << " kind " << unsigned(error.kind) << " failedAddr "
             << error.failedAddr);
  // Nothing in this class resets the flag, so one error marks the command as failed for the rest
  // of its life.
  cmdFailed_ = true;
}

bool MulticastEgressGetSchanCmd::isFailedAddrValid(std::uint32_t failedAddr) const {
  // This is the address fillHeader() put in word 1. Reads of entries 5 and 6 therefore differ by
  // one, and a reported address can be matched to its own command.
  std::uint32_t const cmdAddr = mcastMemParamInfo(chipModel_).startAddr() + mcIndex_;
  QTRACE(trace(), 8,
         "MulticastEgressGetSchanCmd::"
             << "isFailedAddrValid"
             << " mcastId " << mcIndex_ << " modId " << modId_ << " cmdAddr " << cmdAddr << " failedAddr "
             << failedAddr);
  BLINKLOG(8, "MulticastEgressGetSchanCmd::isFailedAddrValid mcastId %u modId %u cmdAddr %u failedAddr %u",
           unsigned(mcIndex_), unsigned(modId_.value()), cmdAddr, failedAddr);
  return cmdAddr == failedAddr;
}

void MulticastEgressGetSchanCmd::handleCmdError(std::uint32_t failedAddr) {
  QTRACE(trace(), 8,
         "MulticastEgressGetSchanCmd::"
             << "handleCmdError"
             << " mcastId " << mcIndex_ << " modId " << modId_ << " failedAddr " << failedAddr);
  BLINKLOG(8, "MulticastEgressGetSchanCmd::handleCmdError mcastId %u modId %u failedAddr %u",
           unsigned(mcIndex_), unsigned(modId_.value()), failedAddr);
  // The address is only traced here, not compared with the command's own; that test is
  // isFailedAddrValid(). Setting the flag makes readRespFromBuf() return before it touches the
  // bitmap.
  cmdSkippedIs(true);
}

// ---- factories ----

Qit::Ptr<MulticastSchanCmd> multicastSchanCmdFactory(std::uint32_t hver, std::uint16_t mcIndex,
                                                     SchanAccel::Fapmask const& cmdMask,
                                                     std::uint32_t chipModel) {
  // The raw pointer turns into a counted reference on return, so the caller's Ptr keeps the
  // command alive.
  return new MulticastSchanCmd(hver, mcIndex, cmdMask, chipModel);
}

Qit::Ptr<MulticastDestroySchanCmd> multicastDestroySchanCmdFactory(std::uint32_t hver, std::uint16_t mcIndex,
                                                                   SchanAccel::Fapmask const& cmdMask,
                                                                   std::uint32_t chipModel) {
  return new MulticastDestroySchanCmd(hver, mcIndex, cmdMask, chipModel);
}

Qit::Ptr<MulticastEgressSetSchanCmd> multicastEgressSetSchanCmdFactory(
    std::uint32_t hver, std::uint16_t mcIndex, SchanAccel::Fapmask const& cmdMask, std::uint32_t chipModel,
    Qit::Ptr<SingleChipBitmap const> bmap) {
  return new MulticastEgressSetSchanCmd(hver, mcIndex, cmdMask, chipModel, std::move(bmap));
}

Qit::Ptr<MulticastEgressGetSchanCmd> multicastEgressGetSchanCmdFactory(
    std::uint32_t hver, std::uint16_t mcIndex, SchanAccel::Fapmask const& cmdMask, std::uint32_t chipModel,
    Qit::Ptr<RawUnitBitmap> rawBmp, KeldaCentral::ModId modId) {
  return new MulticastEgressGetSchanCmd(hver, mcIndex, cmdMask, chipModel, std::move(rawBmp), modId);
}

}  // namespace KeldaL2
