// A small world for the VFI and source virtual-port managers: the command ring over one simulated chip of
// a model, the inputs the managers read (written directly, as their writers would), and a capture of
// standard error for the state verifications.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/VfiStatus.h"
#include "KeldaCentral/VlanToTopoDir.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "Ozo/OzoVerify.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "src/cmdring/helpers/CmdRingWorld.h"

namespace VxlanTableTest {

struct ChipWorld {
  explicit ChipWorld(std::uint32_t model = 2, bool vfiForwarding = false) : ring(model, 8) {
    KeldaCentral::keldaAttributes()->reset();
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(vfiForwarding);
    KeldaL2::restarting = false;
    ring.chip(0);
    ring.insert(0, 0);
    ring.run();
    fcsd->verifyDataIs(new Ozo::VerifyData());
  }
  ~ChipWorld() {
    KeldaL2::restarting = false;
    KeldaCentral::keldaAttributes()->reset();
    unsetenv("SIMULATION_VMID");
  }
  // The chip's entry equals the shadow's.
  void expectChipHoldsShadow(char const* memory, KeldaCentral::HwTableBase const& table, std::uint32_t i) {
    ring.run();
    EXPECT_EQ(ring.chip(0).entry(memory, i), CmdRingTest::World::shadowEntry(table, i)) << memory << " " << i;
  }
  // Every write the ring has queued for the chips so far.
  std::uint64_t chipWrites() { return ring.queuedCmds(); }

  CmdRingTest::World ring;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus> vniIngress =
      new Ozo::FlexCounter::VniFlexCounterStatus(Qit::Name("vniIngress"));
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus> vniEgress =
      new Ozo::FlexCounter::VniFlexCounterStatus(Qit::Name("vniEgress"));
};

// Standard error, captured while it lives; `lines()` splits what was written.
class StderrCapture {
 public:
  StderrCapture() { testing::internal::CaptureStderr(); }
  std::vector<std::string> lines() {
    std::string const text = testing::internal::GetCapturedStderr();
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(text.substr(start, nl - start));
    return out;
  }
};

inline Qit::Ptr<KeldaCommon::FlexCounter::KeldaCounterInfo> counter(Qit::U8 pool, Qit::U8 mode,
                                                                    Qit::U16 base) {
  return new KeldaCommon::FlexCounter::KeldaCounterInfo(pool, mode, base);
}

}  // namespace VxlanTableTest
