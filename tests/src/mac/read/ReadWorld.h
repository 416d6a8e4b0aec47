// A small world for the L2 table reader: a manual clock, the MAC helper (its state machine half a recording
// double), the real MAC table shadow and module programmers over simulated chips whose DMA reaches the host's
// DMA memory, and the helper's real table reader and staging status machine.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/HostDma.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "mac/read/KeldaL2L2StagingStatusSm.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "src/mac/machine/helper/HelperWorld.h"

namespace ReadTest {

using HelperTest::mac;
inline std::uint64_t bit(unsigned m) { return std::uint64_t(1) << m; }

// One chip module: the simulated chip and the module's real programmer.
struct Module {
  Module(std::uint32_t modId, std::uint32_t chipModel)
      : info(KeldaCentral::ModId(modId), KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)), 1,
             modId + 1),
        cop("cop" + std::to_string(modId), modId, SchanAccel::Fapmask(bit(modId))),
        chip(ChipSim::catalogueChipConfig(modId, chipModel, 4), ChipSim::hostDma()) {
    KeldaCentral::keldaAttributes()->chipIs(info.chipInfo)->hverIs(4);
  }
  std::uint32_t model() const { return info.chipInfo.chipModel; }
  KeldaCentral::ModuleInfo info;
  SchanAccel::Coprocessor cop;
  ChipSim::Chip chip;
  Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer> programmer;
};

// What a hardware entry holds, for the tests' tables.
struct HwEntry {
  std::uint64_t mac = 0;
  std::uint16_t vlan = 10;
  std::uint8_t module = 0;
  std::uint8_t port = 0;
  bool isStatic = false;
  bool trunk = false;
  std::uint16_t tgid = 0;
  std::uint16_t mcPtr = 0;
  std::uint32_t classId = 0;
  bool confirmed = true;
  std::uint8_t keyType = 0;
};

class ReadWorld : public ::testing::Test {
 protected:
  ReadWorld() {
    unsetenv("SIMULATION_MODEL");
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    helper = newHelper();
  }
  Qit::Ptr<HelperTest::TestHelper> newHelper() {
    return new HelperTest::TestHelper(Qit::Name("macHelper"), wheel, fcsd, 0, staging,
                                      Qit::Ptr<KeldaL2::L2StagingStatus const>(status));
  }
  ~ReadWorld() override {
    dropHelper();
    KeldaCentral::keldaAttributes()->reset();
  }
  void dropHelper() {
    for (auto& [id, m] : modules) m->programmer->cleanup();
    if (helper) helper->macProgrammerDelAll();
    helper = nullptr;
    modules.clear();
  }

  // Inserts a module: the shadow made with the first, the programmer entered in the helper.
  Module& insert(std::uint32_t modId, std::uint32_t chipModel) {
    if (!helper->macTblShadow()) helper->macTblShadowIs(chipModel, record);
    auto m = std::make_unique<Module>(modId, chipModel);
    m->programmer = KeldaL2::macProgrammerFactory(chipModel, false)(
        wheel, m->info, m->cop, fcsd, helper->macTblShadow().ptr(), &helper->ifs());
    helper->macProgrammerIs(m->programmer);
    Module& ref = *m;
    modules[modId] = std::move(m);
    return ref;
  }
  void remove(std::uint32_t modId) {
    modules[modId]->programmer->cleanup();
    helper->macProgrammerDel(KeldaCentral::ModId(modId));
    modules.erase(modId);
  }

  KeldaL2::L2TableReadSm& reader() { return *helper->l2TableReadSm(); }
  std::uint32_t tableSize() const { return helper->macTblShadow()->macTblSize(); }

  // Writes one entry into a module's L2 table at `slot`.
  void put(Module& m, std::uint32_t slot, HwEntry const& e) {
    auto const rec = KeldaL2::L2MemRegInfo::memRegParam(m.model(), KeldaL2::l2Entry);
    std::vector<std::uint32_t> w(rec->entryWords(), 0);
    KeldaL2::L2Entry v(KeldaCentral::getChipType(m.model()), reinterpret_cast<std::uint8_t*>(w.data()),
                       static_cast<std::uint16_t>(w.size() * 4), true,
                       static_cast<std::uint8_t>(rec->version()));
    v.validIs(1);
    v.keyTypeIs(e.keyType);
    v.macAddrIs(mac(e.mac));
    v.vlanIdIs(e.vlan);
    if (mac(e.mac).isMulticast()) {
      v.l2McPtrIs(e.mcPtr);
    } else if (e.trunk) {
      v.tIs(1);
      v.tgidIs(e.tgid);
    } else {
      v.portNumIs(e.port);
      v.moduleIdIs(e.module);
    }
    v.staticBitIs(e.isStatic ? 1 : 0);
    v.classIdIs(e.classId);
    v.confirmedIs(e.confirmed ? 1 : 0);
    m.chip.entryIs("l2Entry", slot, w);
  }
  bool zero(Module& m, std::uint32_t slot) {
    for (auto w : m.chip.entry("l2Entry", slot))
      if (w != 0) return false;
    return true;
  }
  // The previous agent left learning into the FIFO on (or off).
  void fifoEnabledIs(Module& m, bool on) { m.chip.regIs("l2FifoEnableReg", on ? 0x2 : 0x0); }

  // A candidate as the staging machine names one.
  void candidate(std::uint32_t modId) { status->l2xCandidateModIdIs(KeldaCentral::ModId(modId), true); }
  KeldaL2::StagedModId::Stage stage(std::uint32_t modId) {
    return staging->stagedModId(KeldaCentral::ModId(modId)).stage();
  }
  KeldaL2::MacEntry shadowEntry(std::uint64_t n, std::uint16_t vlan = 10) {
    return helper->macTblShadow()->tbl()->macEntry(HelperTest::key(n, vlan));
  }

  void run(double seconds) { Qit::activityManager()->runFor(seconds); }

  // A socket pair whose far end the test reads; the reader writes the near end and closes it.
  struct Pair {
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~Pair() { ::close(fds[1]); }
    std::uint32_t near() const { return static_cast<std::uint32_t>(fds[0]); }
    std::string readAll() const {
      std::string out;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(fds[1], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
      return out;
    }
    int fds[2] = {-1, -1};
  };

  Qit::ManualClockScope clock;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::MacAddrTblShadow> record =
      KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
  Qit::Ptr<KeldaL2::L2xStagingConfig> staging = KeldaL2::l2xStagingConfigFactory();
  Qit::Ptr<KeldaL2::L2StagingStatus> status = KeldaL2::l2StagingStatusFactory();
  Qit::Ptr<HelperTest::TestHelper> helper;
  std::map<std::uint32_t, std::unique_ptr<Module>> modules;
};

}  // namespace ReadTest
