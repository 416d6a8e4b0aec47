// A small world for the MAC S-channel path: simulated chips of one model with their L2 tables, a module
// accelerator per chip, and a programmer double per module that records what the commands report.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "chipsim/helpers/TestDma.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2SchanAccel.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "schan/KeldaL2SchanMsg.h"

namespace MacPathTest {

// One record per handleCmdResponse call. The defaulted equality lets a test compare a whole vector
// of responses, order included.
struct Response {
  std::uint64_t transactionId;
  std::uint32_t tblIndex;
  Ozo::MacProgramStatus status;
  friend bool operator==(Response const&, Response const&) = default;
};

// The fields stand in the argument order of clearL2xEntries, which fills them by position. Three
// of them share a type, so a swapped pair would still compile.
struct Clear {
  std::uint32_t memId, hashIndex, numEntries;
  bool immediate;
  friend bool operator==(Clear const&, Clear const&) = default;
};

// The programmer double: the key goes into the entry image as a real encoder would put it (MAC, VLAN, or
// VFI with key type 3), the destination fields are left alone; everything reported is recorded.
class ProgrammerDouble : public KeldaL2::KeldaSchanMacProgrammerIf {
 public:
  explicit ProgrammerDouble(KeldaCentral::ChipInfo chip) : chip_(std::move(chip)) {}

  KeldaCentral::ChipInfo const& chipInfo() const override { return chip_; }
  void populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                       KeldaL2::L2EntryFields const& fields) const override {
    // The wrapper works on the caller's buffer, so the setters below write the key straight into
    // the entry image. The length must fit in 16 bits and the version in 8.
    KeldaL2::L2Entry e(KeldaCentral::getChipType(static_cast<std::uint32_t>(chipModel)),
                       static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(entryBytes), false,
                       static_cast<std::uint8_t>(version));
    e.macAddrIs(fields.mac);
    // A nonzero VFI takes the place of the VLAN in the key; with VFI 0 the VLAN id is written and
    // the key type is left as it was. The key type is set only where the entry's layout has one.
    if (fields.vxlInfo.vfi() != 0) {
      e.vfiIs(fields.vxlInfo.vfi());
      if (e.isKeyTypeValid()) e.keyTypeIs(3);
    } else {
      e.vlanIdIs(static_cast<std::uint16_t>(fields.vlanId));
    }
  }
  void setEntryCommonFields(int, std::uint8_t*, int, KeldaL2::PortType, KeldaCentral::KeldaPortId const&,
                            KeldaCentral::KeldaLag) const override {
    // Only the call is counted, so the destination fields of the image stay as they were; the
    // counter is mutable because the method is const.
    ++commonFieldCalls;
  }
  KeldaL2::MacEntry populateMacEntry(std::uint8_t* entry, int len) const override {
    // The layout version is looked up for the l2Entry table of this chip, so an entry from a table
    // laid out differently would be decoded wrongly. The result carries the MAC and VLAN only,
    // never a VFI.
    KeldaL2::L2Entry e(KeldaCentral::getChipType(chip_.chipModel), entry, static_cast<std::uint16_t>(len),
                       true,
                       static_cast<std::uint8_t>(
                           KeldaL2::L2MemRegInfo::memRegParam(chip_.chipModel, KeldaL2::l2Entry)->version()));
    return KeldaL2::MacEntry(Bridging::MacVlanPair(e.macAddr(), Bridging::VlanId::unchecked(e.vlanId())));
  }
  void handleReplacedEntry(int tblIndex, KeldaL2::MacEntry const& entry) override {
    replaced.emplace_back(tblIndex, entry);
  }
  bool readsReplacedEntry() const override { return readsReplaced; }
  void handleCmdResponse(std::uint64_t const& transactionId, std::uint32_t tblIndex,
                         Ozo::MacProgramStatus status) override {
    responses.push_back({transactionId, tblIndex, status});
  }
  void clearL2xEntries(std::uint32_t memId, std::uint32_t hashIndex, std::uint32_t numEntries,
                       bool immediate) override {
    clears.push_back({memId, hashIndex, numEntries, immediate});
  }

  std::vector<Response> responses;
  std::vector<std::pair<int, KeldaL2::MacEntry>> replaced;
  // A test sets this to choose what readsReplacedEntry answers.
  bool readsReplaced = true;
  std::vector<Clear> clears;
  mutable int commonFieldCalls = 0;

 private:
  KeldaCentral::ChipInfo chip_;
};

// One module: its simulated chip with the L2 table, its accelerator and its programmer double.
struct Module {
  // Members are initialised in declaration order, whatever the order written here: info first,
  // since the programmer copies its chip info, and the chip before the table built on it.
  Module(std::uint32_t modId, std::uint32_t chipModel, std::uint32_t hver, ChipSim::DmaAccess* dma)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)), 1,
             modId + 1),
        chip(ChipSim::catalogueChipConfig(modId, chipModel, hver), dma),
        table(chip),
        programmer(info.chipInfo) {
    // The attributes are shared by the whole process, so this setting outlasts the module until
    // the fixture's TearDown resets them.
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(static_cast<std::uint8_t>(hver));
    // One bit per module: module 0 gets mask 1, module 1 gets mask 2. The id must stay below 64
    // for the shift to be defined.
    mask = SchanAccel::Fapmask(std::uint64_t(1) << modId);
    accel = KeldaL2::KeldaL2SchanAccelSmIs(
        info, SchanAccel::Coprocessor("cop" + std::to_string(modId), modId, mask), KeldaL2::macAccelIndex,
        KeldaL2::macAccelPrefix, nullptr);
    accel->initializeCmdRing();
  }
  ~Module() {
    // Runs in the destructor body, while the chip, table and programmer still exist.
    if (accel) accel->cleanup();
  }

  std::uint32_t hver() const { return KeldaL2::keldaSchanHver(info.chipInfo); }

  Qit::Ptr<KeldaL2::KeldaMacAddSchanCmd> addCmd(Nexo::EthAddr mac, std::uint32_t vlan, std::uint64_t txn,
                                                KeldaL2::L2MemRegId memId = KeldaL2::l2Entry,
                                                KeldaL2::VxlanInfo vxl = {}) {
    auto cmd = KeldaL2::keldaMacAddSchanCmdFactory(
        hver(), mac, vlan, Bridging::learnedDynamicMac, -1, 0, mask, KeldaL2::PortType::fpPort,
        KeldaCentral::KeldaPortId(0, 5), KeldaCentral::KeldaLag(), memId, vxl);
    // send() names the batch after this id, so it must be set before the command is queued.
    cmd->transactionIdIs(txn);
    // The command gets the address of this module's double, so the module must outlive any command
    // still in progress.
    cmd->programmerIs(&programmer);
    cmd->modIdIs(info.modId().value());
    return cmd;
  }
  Qit::Ptr<KeldaL2::KeldaMacDelSchanCmd> delCmd(Nexo::EthAddr mac, std::uint32_t vlan, std::uint64_t txn,
                                                KeldaL2::L2MemRegId memId = KeldaL2::l2Entry) {
    // A delete names no port or LAG: the MAC and VLAN alone pick the entry.
    auto cmd =
        KeldaL2::keldaMacDelSchanCmdFactory(hver(), mac, vlan, Bridging::learnedDynamicMac, mask, memId, {});
    cmd->transactionIdIs(txn);
    cmd->programmerIs(&programmer);
    cmd->modIdIs(info.modId().value());
    return cmd;
  }
  // Queues one command in a batch of its own transaction.
  void send(Qit::Ptr<KeldaL2::KeldaMacSchanCmd> const& cmd) {
    auto batch = KeldaL2::keldaL2SchanCmdsFactory(cmd->transactionId());
    // The command goes into the batch before the accelerator receives it. Nothing is run here; the
    // test calls run() to let the work proceed.
    batch->cmdEnq(cmd);
    accel->cmdBatchEnqIs(batch);
  }

  KeldaCentral::ModuleInfo info;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  ProgrammerDouble programmer;
  SchanAccel::Fapmask mask;
  Qit::Ptr<KeldaL2::KeldaL2SchanAccelSm> accel;
};

// Small numbers change only the low bytes: mac(1) is 00:1c:73:00:00:01. Above 0xffffff the sum
// carries into the upper three bytes.
inline Nexo::EthAddr mac(std::uint64_t n) { return Nexo::EthAddr::fromU64(0x001c73000000ull + n); }

// The fixture: manual time, chips of `chipModel` as modules 0 and 1 on test DMA memory.
class MacPathFixture : public ::testing::Test {
 protected:
  void build(std::uint32_t chipModel, std::uint32_t hver = 4, int modules = 2) {
    // Modules are appended with ids from 0, so a second call would repeat ids already in use.
    for (int m = 0; m < modules; ++m) mods.push_back(std::make_unique<Module>(m, chipModel, hver, &dma));
  }
  void TearDown() override {
    // The modules go first, so their accelerators are cleaned up before the shared attributes are
    // reset.
    mods.clear();
    KeldaCentral::keldaAttributes()->reset();
  }
  void run() { Qit::activityManager()->runUntilIdle(); }

  Qit::ManualClockScope clock;
  // Declared before mods and so destroyed after them, because each chip holds this object's
  // address.
  ChipSimTest::TestDma dma;
  // Held by pointer so that a module keeps its address as the vector grows; its table and its
  // commands refer to its members.
  std::vector<std::unique_ptr<Module>> mods;
};

}  // namespace MacPathTest
