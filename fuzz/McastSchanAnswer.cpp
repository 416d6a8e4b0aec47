// Arbitrary S-channel answers to the L2MC commands, on every chip model with an L2MC table and both header
// layouts: the read's answer (whatever data length its header claims), an error at any address before it
// (taken as the command's own only when it is), and the ring's error kinds on a write or a clear. A read
// reports its entry's port bitmap to the requester, or nothing once skipped or when its answer holds less
// than an entry; a write or a clear that was
// handed an error is failed. The answer lives in a heap block of exactly the command's answer size, so the
// sanitizers see any stray read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mcast/KeldaL2McastSchanCmds.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::uint32_t kModels[] = {2, 3, 4, 6, 7, 8, 10};

std::uint32_t word(std::uint8_t const* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // model, header version, what to do, the group index (2 bytes), a failed address (4 bytes), the answer.
  if (size < 9) return 0;
  std::uint32_t const model = kModels[data[0] % (sizeof kModels / sizeof kModels[0])];
  std::uint32_t const hver = data[1] % 5;
  std::uint8_t const flags = data[2];
  std::uint16_t index = 0;
  std::memcpy(&index, data + 3, 2);
  std::uint32_t failedAddr = word(data + 5);
  data += 9;
  size -= 9;
  if (!KeldaL2::L2MemRegInfo::memRegParam(model, KeldaL2::l2Mc)) return 0;
  KeldaL2::L2MemRegParam const& rec = KeldaL2::mcastMemParamInfo(model);
  // Half the inputs fail at the command's own address, so that both sides of the address test are met.
  if (flags & 4) failedAddr = rec.startAddr() + index;
  SchanAccel::Fapmask const mask(std::uint64_t{1});

  if (flags & 1) {
    // A write (or with flag 2 a clear) and an error kind from the ring: the command is failed.
    Qit::Ptr<KeldaL2::MulticastSchanCmd> cmd;
    if (flags & 2) {
      cmd = KeldaL2::multicastDestroySchanCmdFactory(hver, index, mask, model);
    } else {
      Kest::PerUnitBitmap ports;
      ports.bitSet(index % 72);
      cmd = KeldaL2::multicastEgressSetSchanCmdFactory(hver, index, mask, model,
                                                       KeldaL2::singleChipBitmapFactory(ports));
    }
    auto request = std::make_unique<std::uint8_t[]>(4 * std::size_t(cmd->dwc_write()));
    cmd->fillCmdIntoBuf(request.get());
    check(!cmd->cmdFailed());
    SchanAccel::AccelErrorState error;
    error.kind = static_cast<SchanAccel::AccelErrorState::Kind>(flags >> 6);
    error.failedAddr = failedAddr;
    error.errorCode = static_cast<std::uint8_t>(flags >> 3);
    cmd->handleError(error, Qit::Ptr<SchanAccel::SchanCmds>());
    check(cmd->cmdFailed());
    return 0;
  }

  auto raw = KeldaL2::rawUnitBitmapFactory(KeldaCentral::ModId(0), 72);
  Kest::PerUnitBitmap before;
  before.bitSet(99);
  raw->dataIs(before);
  auto read =
      KeldaL2::multicastEgressGetSchanCmdFactory(hver, index, mask, model, raw, KeldaCentral::ModId(0));
  auto request = std::make_unique<std::uint8_t[]>(4 * std::size_t(read->dwc_write()));
  read->fillCmdIntoBuf(request.get());
  std::size_t const answerBytes = 4 * std::size_t(read->dwc_read());
  check(answerBytes == 4 * (std::size_t(rec.entryWords()) + 1));
  auto answer = std::make_unique<std::uint8_t[]>(answerBytes);
  std::memset(answer.get(), 0, answerBytes);
  std::memcpy(answer.get(), data, size < answerBytes ? size : answerBytes);
  bool const own = read->isFailedAddrValid(failedAddr);
  check(own == (failedAddr == rec.startAddr() + index));
  bool const skip = (flags & 2) && own;
  if (skip) read->handleCmdError(failedAddr);
  read->readRespFromBuf(answer.get());
  if (skip) {
    check(read->cmdSkipped());
    check(raw->data() == before);
    return 0;
  }
  // An answer that claims less data than the entry is not decoded; otherwise the bitmap is the answer
  // entry's, read as far as the answer goes.
  std::uint32_t header = 0;
  std::memcpy(&header, answer.get(), 4);
  if (((header >> 7) & 0x7fu) < answerBytes - 4) {
    check(raw->data() == before);
    return 0;
  }
  KeldaL2::L2McEntry const entry(KeldaCentral::getChipType(model), answer.get() + 4,
                                 static_cast<std::uint16_t>(answerBytes - 4), false, 0);
  check(raw->data() == entry.portBitmap());
  return 0;
}
