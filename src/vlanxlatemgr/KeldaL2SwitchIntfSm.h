// KeldaL2::SwitchIntfSm: this chip family's half of the forwarding library's switch-interface machine.
//
// Role on the road: the unicast agent builds the one machine once all chips have reported, only when the
// chips forward through VFIs, and initializes it. The base follows the switchport configuration and calls
// the hooks; here only `doSetPortMapping` works: it gives a front-panel port its source virtual port in the
// source trunk map, by two requests on the agent's port-table request directory (`trunkMapTblMgr`): the
// virtual-port index (kind 1), then the flag that makes it valid (kind 0, value 1). The virtual port is the
// one of the active configuration's interface (native for switchport mode 0, else tagged), so a
// port-channel member gets its port channel's; the key carries the port's own module and port. A port
// without a chip port, or without the chosen virtual port, gets no request: the table would otherwise be
// told of module 64 or of the invalid index 65535 as valid. The other hooks do nothing; `handleVerify` only
// traces.
//
// Holds (counted): its reactor on the common feature data (`fcsd`, through which it reads the interface
// maps), the request directory, and the miscellaneous and source virtual-port configurations, which it only
// keeps. The reactor reacts to nothing: it holds and shares the data. Trace facility "KeldaL2SwitchIntfSm",
// shared with the switchport VLAN mapping machine.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/PortTabWriteRequestDir.h"
#include "KeldaCentral/SystemStatus.h"
#include "Ozo/OzoVlanMachines.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

Qit::TraceHandle& switchIntfSmTrace();

class SwitchIntfSm : public Ozo::SwitchIntfSm {
 public:
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  using ConfigRecord = Qit::Ptr<Qit::PtrInterface const>;

  // The reactor on the common feature data; it keeps a plain back reference to its machine.
  class QitFcsd : public Fcsd::Notifiee {
   public:
    QitFcsd(Qit::Ptr<Fcsd> const& data, SwitchIntfSm* machine) : machine_(machine) { notifierIs(data); }
    SwitchIntfSm* switchIntfSm() const { return machine_; }
    void switchIntfSmIs(SwitchIntfSm* machine) { machine_ = machine; }

   private:
    SwitchIntfSm* machine_;
  };

  SwitchIntfSm(Qit::Ptr<Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
               Qit::Ptr<Bridging::Config const> const& bridgingConfig,
               Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
               Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig, ConfigRecord const& svpConfig);
  ~SwitchIntfSm() override;
  QIT_PLAIN_TYPE_RECORD()

  // By name: the hooks, with their argument names (`activeCfg` as a configuration value).
#define KELDAL2_SWITCH_INTF_SM_MEMBERS(A)                                                                \
  A(NAMED_OP, hwInit, HwInit, ("intf"), ::Nexo::IntfId)                                                  \
  A(NAMED_OP, doSetDefaultVlan, DoSetDefaultVlan, ("port", "nativeVlan"), ::Nexo::IntfId, std::uint16_t) \
  A(NAMED_OP, doSetPortMapping, DoSetPortMapping, ("port", "nativeVlan", "activeCfg"), ::Nexo::IntfId,   \
    std::uint16_t, ::Bridging::SwitchIntfConfig)                                                         \
  A(NAMED_OP, doSetPortTagging, DoSetPortTagging, ("port", "dot1qtunnel"), ::Nexo::IntfId, bool)         \
  A(NAMED_OP, doSetPortTpid, DoSetPortTpid, ("port", "vlanTpid"), ::Nexo::IntfId, std::uint16_t)         \
  A(OPERATION, handleVerify, HandleVerify)
  static constexpr char const* qitTypeName() noexcept { return "KeldaL2::SwitchIntfSm"; }
  struct AttrId {
    enum : ::Qit::AttributeId {
      qitFirst_ = ::Qit::PtrInterface::qitAttrEnd - 1,
      KELDAL2_SWITCH_INTF_SM_MEMBERS(QIT_ID_) qitEnd_
    };
  };
  QIT_REFLECT(SwitchIntfSm, Ozo::SwitchIntfSm, KELDAL2_SWITCH_INTF_SM_MEMBERS)
#undef KELDAL2_SWITCH_INTF_SM_MEMBERS

  // The list constructor of the type record: the six arguments of switchIntfSmFactory, by their names.
  static Qit::Ptr<SwitchIntfSm> qitConstruct(Qit::GenericIf::List const& list);
  void byNameDoSetPortMapping(Nexo::IntfId const& port, std::uint16_t nativeVlan,
                              Bridging::SwitchIntfConfig const& activeCfg) {
    doSetPortMapping(port, nativeVlan, &activeCfg);
  }
  // Builds the machine and switches its notifications on.
  static Qit::Ptr<SwitchIntfSm> SwitchIntfSmIs(
      Qit::Ptr<Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
      Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
      Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig, ConfigRecord const& svpConfig);

  // The watched common feature data (null without a reactor).
  Qit::Ptr<Fcsd> fcsd() const;
  void fcsdIs(Qit::Ptr<Fcsd> const& data);
  Qit::Ptr<Fcsd> fcsdDel();
  Qit::Ptr<QitFcsd> newFcsd(Qit::Ptr<Fcsd> const& data);
  Qit::Ptr<QitFcsd> const& fcsdReactor() const { return fcsd_; }
  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr() const { return trunkMapTblMgr_; }
  Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig() const { return miscConfig_; }
  ConfigRecord const& svpConfig() const { return svpConfig_; }

  void hwInit(Nexo::IntfId const& intf) override;
  void doSetDefaultVlan(Nexo::IntfId const& port, std::uint16_t nativeVlan) override;
  void doSetPortMapping(Nexo::IntfId const& port, std::uint16_t nativeVlan,
                        Bridging::SwitchIntfConfig const* activeCfg) override;
  void doSetPortTagging(Nexo::IntfId const& port, bool dot1qtunnel) override;
  void doSetPortTpid(Nexo::IntfId const& port, std::uint16_t vlanTpid) override;
  void handleVerify() override;

 private:
  Qit::Ptr<QitFcsd> fcsd_;
  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> trunkMapTblMgr_;
  Qit::Ptr<KeldaCentral::KeldaMiscConfig> miscConfig_;
  ConfigRecord svpConfig_;
};

Qit::Ptr<SwitchIntfSm> switchIntfSmFactory(
    Qit::Ptr<SwitchIntfSm::Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr,
    Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig, SwitchIntfSm::ConfigRecord const& svpConfig);

}  // namespace KeldaL2
