// Arbitrary S-channel answers to the MAC insert and delete commands, on every chip model with an L2 table,
// both header layouts, single- and double-wide entries, with and without a ring error before the answer:
// each answer reports exactly one result to the programmer (a known status, a 20-bit table index), and a
// replaced entry is decoded from the answer's own words only. The answer
// lives in a heap block of exactly the command's answer size, so the sanitizers see any stray read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Records what the commands report; decodes a replaced entry as a module's programmer does.
class Programmer : public KeldaL2::KeldaSchanMacProgrammerIf {
 public:
  explicit Programmer(KeldaCentral::ChipInfo chip) : chip_(std::move(chip)) {}
  KeldaCentral::ChipInfo const& chipInfo() const override { return chip_; }
  void populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                       KeldaL2::L2EntryFields const& fields) const override {
    KeldaL2::L2Entry e(KeldaCentral::getChipType(static_cast<std::uint32_t>(chipModel)),
                       static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(entryBytes), false,
                       static_cast<std::uint8_t>(version));
    e.macAddrIs(fields.mac);
    e.vlanIdIs(static_cast<std::uint16_t>(fields.vlanId));
  }
  void setEntryCommonFields(int, std::uint8_t*, int, KeldaL2::PortType, KeldaCentral::KeldaPortId const&,
                            KeldaCentral::KeldaLag) const override {}
  KeldaL2::MacEntry populateMacEntry(std::uint8_t* entry, int len) const override {
    KeldaL2::L2Entry e(KeldaCentral::getChipType(chip_.chipModel), entry, static_cast<std::uint16_t>(len),
                       true,
                       static_cast<std::uint8_t>(
                           KeldaL2::L2MemRegInfo::memRegParam(chip_.chipModel, KeldaL2::l2Entry)->version()));
    return KeldaL2::MacEntry(Bridging::MacVlanPair(e.macAddr(), Bridging::VlanId::unchecked(e.vlanId())));
  }
  void handleReplacedEntry(int, KeldaL2::MacEntry const&) override { ++replaced; }
  void handleCmdResponse(std::uint64_t const& transactionId, std::uint32_t tblIndex,
                         Ozo::MacProgramStatus status) override {
    check(transactionId == 9);
    check(tblIndex < (1u << 20));
    check(status <= Ozo::macProgramFailed);
    ++responses;
  }
  void clearL2xEntries(std::uint32_t, std::uint32_t, std::uint32_t, bool) override {}
  int responses = 0;
  int replaced = 0;

 private:
  KeldaCentral::ChipInfo chip_;
};

struct Model {
  std::uint32_t chipModel;
  KeldaL2::L2MemRegId memId;
};
constexpr Model kModels[] = {
    {2, KeldaL2::l2Entry}, {7, KeldaL2::l2Entry}, {7, KeldaL2::l2EntryDwide}, {8, KeldaL2::l2Entry}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 3) return 0;
  Model const model = kModels[data[0] % (sizeof kModels / sizeof kModels[0])];
  std::uint32_t const hver = data[1] % 5;
  std::uint8_t const flags = data[2];
  data += 3;
  size -= 3;
  if (!KeldaL2::L2MemRegInfo::memRegParam(model.chipModel, model.memId)) return 0;

  KeldaCentral::ChipInfo const chip(model.chipModel, "fuzz");
  KeldaCentral::keldaAttributes()->chipIs(chip)->hverIs(static_cast<std::uint8_t>(hver));
  Programmer programmer(chip);
  SchanAccel::Fapmask const mask(std::uint64_t{1});
  Nexo::EthAddr const mac = Nexo::EthAddr::fromString("00:1c:73:00:00:01");
  Qit::Ptr<KeldaL2::KeldaMacSchanCmd> cmd;
  if (flags & 1) {
    cmd = KeldaL2::keldaMacDelSchanCmdFactory(hver, mac, 10, Bridging::learnedDynamicMac, mask, model.memId,
                                              {});
  } else {
    cmd = KeldaL2::keldaMacAddSchanCmdFactory(hver, mac, 10, Bridging::learnedDynamicMac, -1, 0, mask,
                                              KeldaL2::PortType::fpPort, KeldaCentral::KeldaPortId(0, 5),
                                              KeldaCentral::KeldaLag(), model.memId, {});
  }
  cmd->transactionIdIs(9);
  cmd->programmerIs(&programmer);
  cmd->modIdIs(0);

  std::vector<std::uint8_t> request(4 * std::size_t(cmd->dwc_write()));
  cmd->fillCmdIntoBuf(request.data());
  if (flags & 2) cmd->handleCmdError(0x1c000000u);

  std::size_t const answerBytes = 4 * std::size_t(cmd->dwc_read());
  std::vector<std::uint8_t> answer(answerBytes, 0);
  std::memcpy(answer.data(), data, size < answerBytes ? size : answerBytes);
  cmd->readRespFromBuf(answer.data());
  check(programmer.responses == 1);
  check(programmer.replaced <= 1);
  // Answered again: a decoded answer let go of the programmer, an error answer kept it; never more than one
  // result per answer.
  cmd->readRespFromBuf(answer.data());
  check(programmer.responses <= 2);
  KeldaCentral::keldaAttributes()->reset();
  return 0;
}
