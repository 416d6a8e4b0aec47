// KeldaL2::MlagHelper: this chip family's MLAG helper, keeper of every chip module's egress mask table.
//
// A module's egress mask table has one entry per source port of the whole system, index = module id x
// `maxPortsPerModule` + port (16 bits). The entry is the bitmap of the module's ports that traffic from
// that source must not leave by: at a peer-link index whose source port lies on another module, the
// module's MLAG port bitmap (`mlagPbmp`); everywhere else, the module's own peer-link ports included, empty.
// The helper stores only the inputs of that rule (`peerLinkPortIndex`, `mlagPbmp`, `maxPortsPerModule`)
// and applies it when an entry is written or verified; the table's last index is a peer-link index as soon
// as the chip model is known.
//
// Callers: the multicast agent makes it (`mlagHelperFactory`), gives it the common data, the chip model and
// ports per module of the first switch chip, every chip (`handleModule`) and the end of start-up
// (`processModuleComplete`), and hands it the parity events of the table; the forwarding library's MLAG
// status machine calls the peer-link and MLAG-port hooks and `verifyIntf`; the debug command
// "EGR_MASK_STATUS" calls `showEgrMaskStatus`.
//
// Per module it owns a software copy (HwEgrMaskEntryList) and a programmer (EgrMaskProgrammerSm), which
// writes single entries over the module's command ring and the whole table in one bulk DMA transfer.
// While `starting` nothing is written; `processModuleComplete` bulk-writes every module, and a module that
// arrives later is bulk-written at once. It borrows the timer wheel and the common data.
//
// A `maxPortsPerModule` of 0 (a chip without its attribute record) gives no source module for any index:
// the helper then writes and keeps only empty entries and says so in its trace, and never divides by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Kest/PerUnitBitmap.h"
#include "Kest/TimerWheel.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"
#include "mcastagent/KeldaL2MlagHelperIf.h"
#include "mlag/KeldaL2EgrMaskProgrammerSm.h"
#include "mlag/KeldaL2EgrMaskRecords.h"
#include "mlag/KeldaL2EgrMaskSchanCmds.h"
#include "mlag/KeldaL2EgrMaskSchanSm.h"

// The helper's MLAG ports are keyed by the whole port id.
template <>
struct std::hash<KeldaCentral::KeldaPortId> {
  std::size_t operator()(KeldaCentral::KeldaPortId const& p) const noexcept {
    std::uint64_t const h = (std::uint64_t(p.module) << 48) ^ (std::uint64_t(p.port) << 32) ^
                            (std::uint64_t(p.word2) * 0x9e3779b97f4a7c15ull) ^ p.word3;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

namespace KeldaL2 {

class MlagHelper : public MlagHelperIf, public EgrMaskShowIf {
 public:
#define KELDAL2_MLAG_HELPER_ATTRS(A)                                                                  \
  A(RO, timerWheel, TimerWheel, ::Qit::Ptr<::Kest::TimerWheel const>)                                 \
  A(PROPERTY, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)                       \
  A(PROPERTY, chipModel, ChipModel, ::Qit::U32)                                                       \
  A(OPERATION, handleChipModelInit, HandleChipModelInit)                                              \
  A(COLL, peerLinkPortIndex, PeerLinkPortIndex, ::Qit::RbTreeMap, ::Qit::U32, bool)                   \
  A(COLL, mlagPort, MlagPort, ::Qit::HashMap, ::KeldaCentral::KeldaPortId, bool)                      \
  A(COLL, mlagPbmp, MlagPbmp, ::Qit::RbTreeMap, ::KeldaCentral::ModId, ::Kest::PerUnitBitmap)         \
  A(NAMED_OP, doUpdateEgrMaskTable, DoUpdateEgrMaskTable, ("modId"), ::KeldaCentral::ModId)           \
  A(NAMED_OP, hwEgrMaskEntry, HwEgrMaskEntry, ("modId", "index"), ::KeldaCentral::ModId, ::Qit::U32)  \
  A(COLL, hwEgrMaskEntryList, HwEgrMaskEntryList, ::Qit::RbTreeMap, ::KeldaCentral::ModId,            \
    ::Qit::Ptr<::KeldaL2::HwEgrMaskEntryList>)                                                        \
  A(INDEXED, egrMaskProgrammer, EgrMaskProgrammer, ::KeldaCentral::ModId,                             \
    ::Qit::Ptr<::KeldaL2::EgrMaskProgrammerSm>)                                                       \
  A(NAMED_OP, handleEgrMaskProgrammer, HandleEgrMaskProgrammer, ("modId"), ::KeldaCentral::ModId)     \
  A(NAMED_OP, handleModule, HandleModule, ("modInfo", "cop", "inserted"), ::KeldaCentral::ModuleInfo, \
    ::SchanAccel::Coprocessor, bool)                                                                  \
  A(OPERATION, processModuleComplete, ProcessModuleComplete)                                          \
  A(SCALAR, starting, Starting, bool, true)                                                           \
  A(PROPERTY, egrMaskTableSize, EgrMaskTableSize, ::Qit::U32)                                         \
  A(PROPERTY, maxPortsPerModule, MaxPortsPerModule, ::Qit::U32)                                       \
  A(NAMED_OP, updateEgrMask, UpdateEgrMask, ("index", "modId"), ::Qit::U32, ::KeldaCentral::ModId)    \
  A(NAMED_OP, syncAllEgrMasksToModule, SyncAllEgrMasksToModule, ("modId"), ::KeldaCentral::ModId)     \
  A(NAMED_OP, doModuleCleanup, DoModuleCleanup, ("modId"), ::KeldaCentral::ModId)                     \
  A(OPERATION, verify, Verify)                                                                        \
  A(NAMED_OP, showEgrMaskStatus, ShowEgrMaskStatus, ("socket"), ::Qit::U32)                           \
  A(RO, initialized, Initialized, bool, false)                                                        \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(MlagHelper, MlagHelperIf, "KeldaL2::MlagHelper", KELDAL2_MLAG_HELPER_ATTRS)
#undef KELDAL2_MLAG_HELPER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  explicit MlagHelper(Qit::Ptr<Kest::TimerWheel const> const& timerWheel);
  ~MlagHelper() override;

  // ---- what the multicast agent calls ----
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd() const { return fcsd_; }
  void fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) override;
  KeldaCentral::KeldaModel chipModel() const { return chipModel_; }
  void chipModelIs(KeldaCentral::KeldaModel model) override;
  void maxPortsPerModuleIs(Qit::U32 ports) override;
  void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                    bool inserted) override;
  void processModuleComplete() override;
  EgrMaskShowIf* egrMaskShow() override { return this; }

  // ---- the forwarding library's hooks ----
  void joinPeerLink(Nexo::IntfId intf) override;
  void leavePeerLink(Nexo::IntfId intf) override;
  void setMlagIntfDropOnPort(Nexo::IntfId intf) override;
  void clearMlagIntfDropOnPort(Nexo::IntfId intf) override;
  void handleParityEvent(Ozo::ParityEvent::Key const& key) override;
  void verifyIntf(Nexo::IntfId intf, bool inPeerLink, bool isMlagIntf) override;

  // ---- the table's size and shape ----
  // Both stop the agent ("unknown chip model") while the chip model is not known.
  Qit::U32 egrMaskTableSize() const;
  void egrMaskTableSizeIs(Qit::U32 size);
  Qit::U32 maxPortsPerModule() const;
  // The source module of a table index; none while `maxPortsPerModule` is 0 (traced at `site`).
  std::optional<Qit::U32> sourceModule(Qit::U32 index, char const* site) const;
  // The value the rule gives module `modId`'s entry at `index` now; `peerLink` (when given) tells whether it
  // is the peer-link value (a peer-link index of another module's port).
  Kest::PerUnitBitmap wantedEgrMask(KeldaCentral::ModId modId, Qit::U32 index, char const* site,
                                    bool* peerLink = nullptr) const;

  // ---- entries ----
  // The software copy of module `modId`'s entry at `index` (empty when absent).
  Kest::PerUnitBitmap hwEgrMaskEntry(KeldaCentral::ModId modId, Qit::U32 index) const;
  // Asks the module's programmer to bring the entry at `index` in line with the rule.
  void updateEgrMask(Qit::U32 index, KeldaCentral::ModId modId);
  void doUpdateEgrMaskTable(KeldaCentral::ModId modId);
  void syncAllEgrMasksToModule(KeldaCentral::ModId modId);

  // ---- modules ----
  Qit::Ptr<HwEgrMaskEntryList> hwEgrMaskEntryListIs(KeldaCentral::ModId modId);
  // The module programmers, by module id, in module order (null when absent).
  Qit::Ptr<EgrMaskProgrammerSm> egrMaskProgrammer(KeldaCentral::ModId modId) const;
  std::map<KeldaCentral::ModId, Qit::Ptr<EgrMaskProgrammerSm>> const& egrMaskProgrammers() const {
    return egrMaskProgrammer_;
  }
  // Makes module `modInfo`'s programmer, or returns the one there when built from equal arguments (else
  // the name-in-use error naming the first that differs).
  Qit::Ptr<EgrMaskProgrammerSm> egrMaskProgrammerIs(KeldaCentral::ModuleInfo const& modInfo,
                                                    SchanAccel::Coprocessor const& cop,
                                                    MlagHelper* mlagHelper);
  // By name: stores a programmer made elsewhere (null removes).
  void egrMaskProgrammerIs(KeldaCentral::ModId modId, Qit::Ptr<EgrMaskProgrammerSm> const& programmer);
  // Removes a module's programmer; the module is then cleaned up.
  Qit::Ptr<EgrMaskProgrammerSm> egrMaskProgrammerDel(KeldaCentral::ModId modId);
  void egrMaskProgrammerDelAll();
  void handleEgrMaskProgrammer(KeldaCentral::ModId modId);
  void handleEgrMaskProgrammer();
  void doModuleCleanup(KeldaCentral::ModId modId);
  void handleChipModelInit();
  void handleInitialized();

  // The inserted modules of another chip model than the helper's, with their models: their egress masks
  // are laid out otherwise, so they get no programmer and are not programmed (`verify()` is false while
  // one is present, and the dump names it).
  std::map<KeldaCentral::ModId, KeldaCentral::KeldaModel> const& unprogrammedModules() const {
    return unprogrammedModules_;
  }

  // ---- checks and the status dump ----
  bool verify() const;
  void showEgrMaskStatus(Qit::U32 socket) override;

 private:
  // The port of an interface the common data maps; none otherwise.
  std::optional<KeldaCentral::KeldaPortId> portOf(Nexo::IntfId const& intf) const;
  // The index of a chip port, checked against the table and the ports per module.
  Qit::U32 indexOf(KeldaCentral::KeldaPortId const& port) const;
  void peerLinkChange(Nexo::IntfId const& intf, bool join);
  void mlagPortChange(Nexo::IntfId const& intf, bool drop);
  // Whether MLAG is configured: a peer link has joined (an index besides the one the table reserves) or an
  // MLAG interface has a port.
  bool mlagConfigured() const;
  // Logs each unprogrammed module once, while MLAG is configured: without MLAG no egress mask is needed,
  // and a switch of two chip models is no fault.
  void logUnprogrammedModules();

  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd_;
  KeldaCentral::KeldaModel chipModel_ = 0;
  Qit::U32 egrMaskTableSize_ = 0;
  Qit::U32 maxPortsPerModule_ = 0;
  std::map<KeldaCentral::ModId, Qit::Ptr<EgrMaskProgrammerSm>> egrMaskProgrammer_;
  std::map<KeldaCentral::ModId, KeldaCentral::KeldaModel> unprogrammedModules_;
  // The unprogrammed modules already logged (until they go).
  std::set<KeldaCentral::ModId> unprogrammedLogged_;
};

Qit::Ptr<MlagHelper> mlagHelperFactory(Qit::Ptr<Kest::TimerWheel const> const& timerWheel);

}  // namespace KeldaL2
