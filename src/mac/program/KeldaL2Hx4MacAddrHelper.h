// The MAC table programmer of chip model 7 (chip type 3), whose L2 table has a single-wide view
// (`l2Entry`, layout variant 2) and a double-wide one (`l2EntryDwide`, variant 3); only the double-wide
// layout has the discard bits, so drop entries live there. KeldaHx4 and its simulated twin PseudoHx4.
//
// Each is a KeldaSchanMacProgrammer (KeldaL2SchanMacProgrammer.h) with format version 2 and its own:
//   - getMacAddSchanCmd: the insert's memory by port type: a drop destination goes to `l2EntryDwide` and
//     must carry the double-wide bridge key type (2); any other insert goes to `l2Entry` with the bridge
//     key type (0). A multicast insert (no interface, so a drop destination with key type 0, as the MAC
//     state machine builds it) goes to `l2Entry`: its entry is a multicast pointer without discard bits.
//     Any other pairing of port type and key type is a broken invariant between the MAC state machine
//     and the programmer;
//   - removeHost: the delete's memory by key type (not 0: `l2EntryDwide`);
//   - addHost: one insert in a batch of its own, as the base;
//   - clearHitSABits: 2048-word bulk writes of zeros from address 0x18000000 (access type 0, block 16,
//     4 bytes a word, one word per L2 table entry), a memory the catalogue does not hold.
#pragma once

#include <cstdint>

#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"

namespace KeldaL2 {

class KeldaHx4SchanMacProgrammer : public KeldaSchanMacProgrammer {
  KELDA_SCHAN_REFLECT(KeldaSchanMacProgrammer, "KeldaL2::KeldaHx4SchanMacProgrammer", "addHost", "removeHost",
                      "getMacAddSchanCmd", "clearHitSABits")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  // The list constructor: (timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) through the family's
  // factory; the helper comes as the MAC address state machine itself, so it is defined on its side.
  static Qit::Ptr<KeldaHx4SchanMacProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<KeldaHx4SchanMacProgrammer> KeldaHx4SchanMacProgrammerIs(
      Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
      SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
  KeldaHx4SchanMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                             KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                             Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                             Qit::Ptr<MacTblShadowIf> const& macTblShadow,
                             KeldaL2MacAddrSmHelperIf* macHelper);

  Ozo::MacProgramStatus addHost(MacCmdPtr const& cmd) override;
  Ozo::MacProgramStatus removeHost(MacCmdPtr const& cmd) override;
  Qit::Ptr<KeldaMacAddSchanCmd> getMacAddSchanCmd(Qit::Ptr<KeldaMacAddrCmd> const& cmd,
                                                  SchanAccel::Fapmask const& fapmask) override;
  void clearHitSABits() override;
};

class PseudoHx4SchanMacProgrammer : public KeldaHx4SchanMacProgrammer {
  KELDA_SCHAN_REFLECT(KeldaHx4SchanMacProgrammer, "KeldaL2::PseudoHx4SchanMacProgrammer", "handleCmd")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  // The list constructor: (timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) through the family's
  // factory; the helper comes as the MAC address state machine itself, so it is defined on its side.
  static Qit::Ptr<PseudoHx4SchanMacProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<PseudoHx4SchanMacProgrammer> PseudoHx4SchanMacProgrammerIs(
      Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
      SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
  using KeldaHx4SchanMacProgrammer::KeldaHx4SchanMacProgrammer;

  void handleCmd() override { pseudoHandleCmd(); }
};

Qit::Ptr<KeldaHx4SchanMacProgrammer> keldaHx4SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
Qit::Ptr<PseudoHx4SchanMacProgrammer> pseudoHx4SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);

// The programmer factory of a chip model (its MAC programmer family in the chip model table), on chips or
// simulated; null for a model without a family.
ProgrammerFactory macProgrammerFactory(std::uint32_t chipModel, bool simulation);

}  // namespace KeldaL2
