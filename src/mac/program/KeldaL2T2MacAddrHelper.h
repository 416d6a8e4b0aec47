// The MAC table programmers of the chip families whose source-hit table is catalogued: KeldaT2 (chip
// models 2 to 5, chip types 0 and 4: the plain, X and Y views of one HIT_SA table) and Torrent (chip
// models 8 and 10, chip types 1 and 2: one HIT_SA table), and the simulated PseudoT2 that stands for all
// of them when the agent runs without chips.
//
// Each is a KeldaSchanMacProgrammer (KeldaL2SchanMacProgrammer.h) whose constructor, after the base's
// start-up, sets the L2 entry format version 1 and `numHitBitsPerHitSa` 4 (the table entries that share
// one 32-bit HIT_SA word). Their one own operation is `clearHitSABits`, the last step of every aging pass:
// one batch (transaction id 0, no MAC command) of bulk memory writes that copy the zeros of the MAC table
// shadow's 8192-byte hit-bit DMA area over the HIT_SA words, 2048 words per write; the words after the
// last whole chunk are left alone. A memory the module's chip has no catalogue record for is skipped with
// a trace. The simulated class answers every batch from its software table instead (pseudoHandleCmd).
#pragma once

#include <cstdint>

#include "mac/program/KeldaL2SchanMacProgrammer.h"

namespace KeldaL2 {

// HIT_SA words one bulk write clears (2048 four-byte words: the shadow's hit-bit area).
inline constexpr std::uint32_t hitBitChunkWords = 2048;

class KeldaT2SchanMacProgrammer : public KeldaSchanMacProgrammer {
  KELDA_SCHAN_REFLECT(KeldaSchanMacProgrammer, "KeldaL2::KeldaT2SchanMacProgrammer", "numHitBitsPerHitSa",
                      "clearHitSABits")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  // The list constructor: (timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) through the family's
  // factory; the helper comes as the MAC address state machine itself, so it is defined on its side.
  static Qit::Ptr<KeldaT2SchanMacProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<KeldaT2SchanMacProgrammer> KeldaT2SchanMacProgrammerIs(
      Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
      SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
  KeldaT2SchanMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                            KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                            Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                            Qit::Ptr<MacTblShadowIf> const& macTblShadow,
                            KeldaL2MacAddrSmHelperIf* macHelper);

  void clearHitSABits() override;
  std::uint8_t numHitBitsPerHitSa() const { return numHitBitsPerHitSa_; }
  // 0 is refused (the clearing divides by it): the count is left as it was.
  virtual void numHitBitsPerHitSaIs(std::uint8_t n);

 private:
  std::uint8_t numHitBitsPerHitSa_ = 4;
};

class TorrentMacProgrammer : public KeldaSchanMacProgrammer {
  KELDA_SCHAN_REFLECT(KeldaSchanMacProgrammer, "KeldaL2::TorrentMacProgrammer", "numHitBitsPerHitSa",
                      "clearHitSABits")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  // The list constructor: (timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) through the family's
  // factory; the helper comes as the MAC address state machine itself, so it is defined on its side.
  static Qit::Ptr<TorrentMacProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<TorrentMacProgrammer> TorrentMacProgrammerIs(
      Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
      SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
  TorrentMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
                       SchanAccel::Coprocessor const& cop,
                       Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                       Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);

  void clearHitSABits() override;
  std::uint8_t numHitBitsPerHitSa() const { return numHitBitsPerHitSa_; }
  virtual void numHitBitsPerHitSaIs(std::uint8_t n);

 private:
  std::uint8_t numHitBitsPerHitSa_ = 4;
};

class PseudoT2SchanMacProgrammer : public KeldaT2SchanMacProgrammer {
  KELDA_SCHAN_REFLECT(KeldaT2SchanMacProgrammer, "KeldaL2::PseudoT2SchanMacProgrammer", "handleCmd")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  // The list constructor: (timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) through the family's
  // factory; the helper comes as the MAC address state machine itself, so it is defined on its side.
  static Qit::Ptr<PseudoT2SchanMacProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<PseudoT2SchanMacProgrammer> PseudoT2SchanMacProgrammerIs(
      Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
      SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
  using KeldaT2SchanMacProgrammer::KeldaT2SchanMacProgrammer;

  void handleCmd() override { pseudoHandleCmd(); }
};

using ProgrammerFactory = Qit::Ptr<KeldaSchanMacProgrammer> (*)(
    Qit::Ptr<Kest::TimerWheel> const&, KeldaCentral::ModuleInfo const&, SchanAccel::Coprocessor const&,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const&, Qit::Ptr<MacTblShadowIf> const&,
    KeldaL2MacAddrSmHelperIf*);

Qit::Ptr<KeldaT2SchanMacProgrammer> keldaT2SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
Qit::Ptr<TorrentMacProgrammer> torrentMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
Qit::Ptr<PseudoT2SchanMacProgrammer> pseudoT2SchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);

}  // namespace KeldaL2
