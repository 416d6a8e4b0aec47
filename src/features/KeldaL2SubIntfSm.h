// KeldaL2::KeldaL2SubIntfSm: this chip family's sub-interface machine, on the forwarding library's
// `Ozo::OzoSubIntfSm`. It replays the mappings that had to wait for their parent (the library keeps them,
// with their sub-interface's hardware status not programmed) once what it waited for arrives:
//
//   - a chip module is inserted (`handleModule`): each of its front-panel ports (`handleKeldaIntfToPortId`)
//     replays the mappings of its parent, the port-channel it is a member of or the port itself, passing
//     the port; on VFI-forwarding chips only once the port has a virtual port;
//   - an interface gets a virtual port (`handleKeldaInfToVp`);
//   - a port-channel gets a LAG id or a new one (`handleKeldaIntfToLag`): its delayed mappings are
//     replayed, and each programmed one has its ingress translation deleted and written again, so that
//     the ingress manager programs it with the current LAG id.
// A replay hands the mapping to the library's `doAddVlanTagToVsiMap`, the ordinary add path (the helper,
// `KeldaL2::SubIntfOzoHelper`).
//
// Role on the road: the unicast agent builds it right after the helper, once its chips have reported,
// and hands it every inserted module before the VLAN translation managers see the module. It watches the
// chip-central feature data (LAG ids, virtual ports) through its reactor; without feature data (chips
// without VFI forwarding) only module insertion replays. No thread, timer or chip access of its own.
// Trace facility "KeldaL2SubIntfSm".
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Ozo/OzoSubIntf.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "features/KeldaL2SubIntfOzoHelper.h"

namespace KeldaL2 {

class KeldaL2SubIntfSm : public Ozo::OzoSubIntfSm {
 public:
  class QitFcsd;
#define KELDA_L2_SUB_INTF_SM_ATTRS(A)                                                       \
  A(REACTOR, fcsd, Fcsd, ::KeldaCentral::FeatureAgentCommonSmData const, QitFcsd)           \
  A(SCALAR, keldaInitialized, KeldaInitialized, bool, false)                                \
  A(OPERATION, handleKeldaInitialized, HandleKeldaInitialized)                              \
  A(NAMED_OP, handleModule, HandleModule, ("modInfo"), ::KeldaCentral::ModuleInfo)          \
  A(NAMED_OP, handleKeldaIntfToPortId, HandleKeldaIntfToPortId, ("intfId"), ::Nexo::IntfId) \
  A(NAMED_OP, handleKeldaInfToVp, HandleKeldaInfToVp, ("intfId"), ::Nexo::IntfId)           \
  A(NAMED_OP, handleKeldaIntfToLag, HandleKeldaIntfToLag, ("intfId"), ::Nexo::IntfId)
  QIT_DECLARE(KeldaL2SubIntfSm, Ozo::OzoSubIntfSm, "KeldaL2::KeldaL2SubIntfSm", KELDA_L2_SUB_INTF_SM_ATTRS)
#undef KELDA_L2_SUB_INTF_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  // Builds the machine and switches its notifications on.
  static Qit::Ptr<KeldaL2SubIntfSm> KeldaL2SubIntfSmIs(
      Qit::Ptr<Ozo::OzoCommonSmData> const& commonData,
      Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir,
      Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir,
      Qit::Ptr<Pseudowire::Status const> const& pwStatus, Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus,
      Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir,
      Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir,
      Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable, Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper,
      Qit::Ptr<Qit::Clock const> const& clock, Qit::Ptr<Fcsd const> const& featureData);
  ~KeldaL2SubIntfSm() override;

  void hasNotificationActiveIs(bool active) override;

  void handleKeldaInitialized();
  void handleModule(KeldaCentral::ModuleInfo const& modInfo);
  void handleKeldaIntfToPortId(Nexo::IntfId const& intfId);
  void handleKeldaInfToVp(Nexo::IntfId const& intfId);
  void handleKeldaInfToVp();
  void handleKeldaIntfToLag(Nexo::IntfId const& intfId);
  void handleKeldaIntfToLag();

 protected:
  KeldaL2SubIntfSm(Qit::Ptr<Ozo::OzoCommonSmData> const& commonData,
                   Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir,
                   Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir,
                   Qit::Ptr<Pseudowire::Status const> const& pwStatus,
                   Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus,
                   Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir,
                   Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir,
                   Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable,
                   Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper,
                   Qit::Ptr<Qit::Clock const> const& clock, Qit::Ptr<Fcsd const> const& featureData);

 private:
  // Replays the delayed mappings of `map`, passing `first` (the interface the trigger was for).
  void replay(Qit::Ptr<Ozo::SubIntfIntVlanToTagMap> const& map, Nexo::IntfId const& first,
              char const* operation);
  // The sub-interface the library filed under an internal VLAN with a hardware status; empty (traced)
  // when there is none.
  Nexo::IntfId subIntfOf(Bridging::VlanId internalVlan, char const* operation) const;
  void addDelayed(char const* operation, Nexo::IntfId const& first, Nexo::IntfId const& subIntf,
                  Bridging::VlanId internalVlan, Bridging::VlanId tag);
  bool hasVirtualPort(Nexo::IntfId const& intf) const;
  SubIntfOzoHelper* subIntfOzoHelper() const;
};

// Watches the feature data: LAG ids and virtual ports reach the machine; pointed at another feature data
// object it replays every port-channel, then every virtual port. Its back pointer is cleared when the
// machine goes.
class KeldaL2SubIntfSm::QitFcsd : public KeldaCentral::FeatureAgentCommonSmData::NotifieeConst {
 public:
  QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd, KeldaL2SubIntfSm* sm);
  KeldaL2SubIntfSm* keldaL2SubIntfSm() const { return sm_; }
  void keldaL2SubIntfSmIs(KeldaL2SubIntfSm* sm) { sm_ = sm; }
  using KeldaCentral::FeatureAgentCommonSmData::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override;
  void onKeldaIntfToLag(Nexo::IntfId const& intfId) override;
  void onKeldaIntfToLag() override;
  void onKeldaIntfToVirtualPortNative(Nexo::IntfId const& intfId) override;
  void onKeldaIntfToVirtualPortNative() override;
  void qitDoZombieReactors(bool zombie) override;

 private:
  KeldaL2SubIntfSm* live() const;
  KeldaL2SubIntfSm* owner_;
  KeldaL2SubIntfSm* sm_;
};

}  // namespace KeldaL2
