// KeldaL2::FlowdexL2McastHelperSm: gives the flows of the flow-programming feature's port groups their L2
// multicast group and HiGig class id, and publishes both with the flow's cookie.
//
// Role on the road: the top agent makes the one machine over the agent-wide feature data, the slice
// directory ("hardware/kelda/centralStatus/feature/l2/fxL2McastConfigSliceDir"), the flow status
// ("...flowL2McastStatus") and the multicast agent's common multicast data, whose multicast reactor
// (`MulticastHelperSm`) makes, shares and drops the groups: one group per distinct port list, counted by
// the flows that use it. The machine keeps one reactor per slice and one per flow. A flow whose cookie turns
// non-zero is programmed: its port list gets the reactor's group (a flooding flow: the flood group) and, when
// asked, a class id of the 511-bit class-id space (1..510; one per port list, counted; the flood class id
// taken at start); the result goes into the flow's status entry. A flow or slice that goes gives back what
// it took and loses its status, unless `disableCleanupOnRestart` (set by name before a restart) is on. An
// interface change rewrites the groups of the flows whose port group holds it; `verify` checks the
// published state against the inputs.
//
// What a flow took is recorded with its local copy (`taken`), so that a clean-up gives back exactly that,
// whatever the entry's flags say by then; a class id 0 (the space was full) is given back by dropping its
// record, freeing no id. Status entries an earlier run left behind (kept by `disableCleanupOnRestart`) for
// flows this run has not programmed are removed, with a trace, at the end of initialisation.
//
// Owns: its reactors, the class-id map and records, the local copies. Borrows (counted): its inputs.
// Writes no chip itself. Trace facility "KeldaL2FlowMcastHelper".
#pragma once

#include <map>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Kest/Bitmap.h"
#include "Ozo/OzoPortList.h"
#include "Ozo/OzoVerify.h"
#include "Qit/Attributes.h"
#include "Qit/Dir.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Records/FlowL2McastStatus.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace KeldaL2 {

Qit::TraceHandle& flowMcastHelperTrace();

// One port list's class id and the flows that hold it.
class FlowClassId : public Qit::PtrInterface {
 public:
#define KELDA_FLOW_CLASS_ID_ATTRS(A)                \
  A(SCALAR, portList, PortList, ::Ozo::OzoPortList) \
  A(SCALAR, hgClassId, HgClassId, ::Qit::U16, 0)    \
  A(SCALAR, refCount, RefCount, ::Qit::I32, 0)
  QIT_DECLARE(FlowClassId, Qit::PtrInterface, "KeldaL2::FlowClassId", KELDA_FLOW_CLASS_ID_ATTRS)
#undef KELDA_FLOW_CLASS_ID_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  void refCountDec(Qit::I32 n = 1) { refCountIs(refCount() - n); }
};
Qit::Ptr<FlowClassId> flowClassIdFactory();

class FlowdexL2McastHelperSm : public Qit::PtrInterface {
 public:
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  using Key = OpenFlowTable::FlowRequestorKey;
  class QitAcsd;
  class QitFxL2McastConfigSliceDir;
  class QitFlowL2McastConfig;
  class QitFlowPortGroupConfig;
  class QitVerifyData;

  // What a flow took when it was programmed, which its clean-up gives back.
  struct Taken {
    bool flood = false;
    bool group = false;
    bool classId = false;
    bool published = false;
  };

  struct KeyLess {
    bool operator()(Key const& a, Key const& b) const { return a.qitCompare(b) < 0; }
  };

  static constexpr Qit::U32 kHgClassIdSize = 511;

#define KELDA_FLOWDEX_L2_MCAST_HELPER_SM_ATTRS(A)                                                      \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)                              \
  A(RO, flowL2McastStatus, FlowL2McastStatus, ::Qit::Ptr<::KeldaL2::FlowL2McastStatus>)                \
  A(RO, scmd, Scmd, ::Qit::Ptr<::KeldaL2::KeldaL2CommonMulticastData>)                                 \
  A(RO, hgClassIdSize, HgClassIdSize, ::Qit::U32, ::KeldaL2::FlowdexL2McastHelperSm::kHgClassIdSize)   \
  A(RO, hgClassIdBitmap, HgClassIdBitmap, ::Qit::Ptr<::Kest::Bitmap>)                                  \
  A(COLL, flowClassIds, FlowClassIds, ::Qit::HashMap, ::Ozo::OzoPortList,                              \
    ::Qit::Ptr<::KeldaL2::FlowClassId>)                                                                \
  A(SCALAR, floodHgClassId, FloodHgClassId, ::Qit::U32, 0)                                             \
  A(COLL, localFlowPortGroups, LocalFlowPortGroups, ::Qit::HashMap, ::OpenFlowTable::FlowRequestorKey, \
    ::Ozo::OzoPortList)                                                                                \
  A(SCALAR, disableCleanupOnRestart, DisableCleanupOnRestart, bool, false)                             \
  A(RO, initialized, Initialized, bool, false)                                                         \
  A(NAMED_OP, allocateOrUpdateClassId, AllocateOrUpdateClassId, ("portList"), ::Ozo::OzoPortList)      \
  A(OPERATION, allocateClassId, AllocateClassId)                                                       \
  A(NAMED_OP, releaseOrUpdateClassId, ReleaseOrUpdateClassId, ("portList"), ::Ozo::OzoPortList)        \
  A(NAMED_OP, releaseClassId, ReleaseClassId, ("hgClassId"), ::Qit::U16)                               \
  A(OPERATION, handleInitialized, HandleInitialized)                                                   \
  A(OPERATION, verify, Verify)                                                                         \
  A(NAMED_OP, handleIntf, HandleIntf, ("intfId"), ::Nexo::IntfId)                                      \
  A(NAMED_OP_KEYLESS, handleInput, HandleInput, ("name"), ::Qit::Name)                                 \
  A(NAMED_OP, buildPortList, BuildPortList, ("flowPortGroup", "flood"),                                \
    ::Qit::Ptr<::KeldaL2::FlowPortGroup const>, bool)
  QIT_DECLARE(FlowdexL2McastHelperSm, Qit::PtrInterface, "KeldaL2::FlowdexL2McastHelperSm",
              KELDA_FLOWDEX_L2_MCAST_HELPER_SM_ATTRS)
#undef KELDA_FLOWDEX_L2_MCAST_HELPER_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

 public:
  // Builds the machine (which initialises itself), then switches its notifications on.
  static Qit::Ptr<FlowdexL2McastHelperSm> FlowdexL2McastHelperSmIs(
      Qit::Ptr<Fcsd const> const& acsd, Qit::Ptr<Fcsd> const& fcsd,
      Qit::Ptr<Qit::Dir const> const& fxL2McastConfigSliceDir,
      Qit::Ptr<FlowL2McastStatus> const& flowL2McastStatus, Qit::Ptr<KeldaL2CommonMulticastData> const& scmd);
  ~FlowdexL2McastHelperSm() override;

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // ---- inputs watched ----
  Qit::Ptr<Fcsd const> acsd() const;
  void acsdIs(Qit::Ptr<Fcsd const> const& acsd);
  void acsdDel() { acsdIs(nullptr); }
  Qit::Ptr<Qit::Dir const> fxL2McastConfigSliceDir() const;
  // The verification reactor: re-pointed, made, or (null) dropped; re-pointing runs `verify`.
  void verifyDataIs(Qit::Ptr<Ozo::VerifyData const> const& verifyData);
  Qit::Ptr<QitVerifyData> const& verifyData() const { return verifyData_; }
  // The slice reactors by slice name.
  Qit::Ptr<QitFlowL2McastConfig> flowL2McastConfig(Qit::Name const& slice) const;
  std::size_t flowL2McastConfigSize() const { return slices_.size(); }
  void flowL2McastConfigIs(Qit::Ptr<FlowL2McastConfig const> const& record);
  void flowL2McastConfigDel(Qit::Name const& slice);

  // ---- class ids ----
  Qit::U16 allocateClassId();
  void releaseClassId(Qit::U16 hgClassId);
  Qit::U16 allocateOrUpdateClassId(Ozo::OzoPortList const& portList);
  void releaseOrUpdateClassId(Ozo::OzoPortList const& portList);
  Qit::Ptr<Kest::Bitmap> hgClassIdBitmapIs(Qit::U64 id, Qit::U32 size,
                                           Kest::HBitmap::BitState initialBitState);
  Qit::Ptr<Kest::Bitmap> hgClassIdBitmapDel();

  // ---- intake, interfaces, verification ----
  void handleInitialized();
  void handleInput();
  void handleInput(Qit::Name const& name);
  Ozo::OzoPortList buildPortList(Qit::Ptr<FlowPortGroup const> const& flowPortGroup, bool flood) const;
  void handleIntf(Nexo::IntfId const& intfId);
  void handleIntf();
  void verify();

  // What each local flow took (beside its local copy).
  std::map<Key, Taken, KeyLess> const& taken() const { return taken_; }

 private:
  friend class QitFlowL2McastConfig;
  friend class QitFlowPortGroupConfig;
  FlowdexL2McastHelperSm(Qit::Ptr<Fcsd const> const& acsd, Qit::Ptr<Fcsd> const& fcsd,
                         Qit::Ptr<Qit::Dir const> const& dir, Qit::Ptr<FlowL2McastStatus> const& status,
                         Qit::Ptr<KeldaL2CommonMulticastData> const& scmd);
  void requestVerify();
  // Programs one flow whose cookie is non-zero.
  void programFlow(Qit::Name const& slice, FlowPortGroupConfig const& entry);
  // Gives back what the flow took and forgets it (local copy and status), unless clean-ups are off.
  void releaseFlow(Key const& key, Qit::String8 const& flowName);
  // The flood group's index; 0 without a flood group.
  static Qit::I64 floodGroupIndex();
  // The reactor's group index of a new or shared port-list group (0: none to be had).
  Qit::I64 takeGroup(Qit::String8 const& flowName, Ozo::OzoPortList const& portList, bool update, bool ref);

  Qit::Ptr<QitAcsd> acsd_;
  Qit::Ptr<QitFxL2McastConfigSliceDir> sliceDir_;
  Qit::Ptr<QitVerifyData> verifyData_;
  std::map<Qit::Name, Qit::Ptr<QitFlowL2McastConfig>> slices_;
  std::map<Key, Taken, KeyLess> taken_;
  bool zombie_ = false;
};

}  // namespace KeldaL2
