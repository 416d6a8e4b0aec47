// A world for the sub-interface helper and machine: a test host (module 1 present, module 2 not), the
// common data with Ethernet3 and Ethernet4 on module 1, Ethernet9 on module 2 and Port-Channel1 (LAG 7,
// members Ethernet3 and Ethernet4, a native virtual port), doubles of both translation managers, the VT
// port status with its holder, and the helper.
#pragma once

#include <map>
#include <set>
#include <string>

#include "KeldaCentral/KeldaAttributes.h"
#include "features/KeldaL2SubIntfOzoHelper.h"
#include "support/TestHost.h"

namespace SubIntfTest {

using KeldaCentral::PortVlanKey;
using KeldaL2::EgrPortVlanXlateConfig;
using KeldaL2::EgrPortVlanXlateStatus;
using KeldaL2::PortVlanXlateConfig;
using KeldaL2::PortVlanXlateStatus;
using OzoTypes::TableAddStatus;

inline Nexo::IntfId const eth3("Ethernet3");
inline Nexo::IntfId const eth4("Ethernet4");
inline Nexo::IntfId const eth9("Ethernet9");
inline Nexo::IntfId const po1("Port-Channel1");

// Plays both translation managers: writes each key's status inside the configuration's write (not placed,
// failed or without port group for the keys listed; none at all for `late`) and removes it with the
// configuration.
struct Managers {
  struct Ingress : KeldaL2::PortVlanXlateConfigDir::NotifieeConst {
    explicit Ingress(Managers* m) : m_(m) { notifierIs(m->config); }
    void onPortVlanXlateConfig(PortVlanKey const& k) override {
      ++m_->ingressWrites;
      ++m_->writesOf[k.intfId().stringValue() + " " + k.vlanId().stringValue()];
      if (!m_->config->portVlanXlateConfigIteratorConst().isMemberOf(k)) {
        m_->status->portVlanXlateStatusDel(k);
        return;
      }
      if (m_->late.count(k.intfId().stringValue())) return;
      m_->status->portVlanXlateStatusIs(
          PortVlanXlateStatus(k, !m_->notPlaced.count(k.vlanId().value()),
                              m_->config->portVlanXlateConfig(k).outVlanId().value(), 0));
    }
    Managers* m_;
  };
  struct Egress : KeldaL2::EgrPortVlanXlateConfigDir::NotifieeConst {
    explicit Egress(Managers* m) : m_(m) { notifierIs(m->egrConfig); }
    void onEgrPortVlanXlateConfig(PortVlanKey const& k) override {
      if (!m_->egrConfig->egrPortVlanXlateConfigIteratorConst().isMemberOf(k)) {
        m_->egrStatus->egrPortVlanXlateStatusDel(k);
        return;
      }
      if (m_->egrLate.count(k.intfId().stringValue())) return;
      m_->egrStatus->egrPortVlanXlateStatusIs(EgrPortVlanXlateStatus(
          k, m_->egrResult, m_->egrConfig->egrPortVlanXlateConfig(k).outVlanId().value()));
    }
    Managers* m_;
  };
  Qit::Ptr<KeldaL2::PortVlanXlateConfigDir> config = new KeldaL2::PortVlanXlateConfigDir(Qit::Name("config"));
  Qit::Ptr<KeldaL2::PortVlanXlateStatusDir> status = new KeldaL2::PortVlanXlateStatusDir(Qit::Name("status"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir> egrConfig =
      new KeldaL2::EgrPortVlanXlateConfigDir(Qit::Name("egrConfig"));
  Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir> egrStatus =
      new KeldaL2::EgrPortVlanXlateStatusDir(Qit::Name("egrStatus"));
  std::set<Qit::U16> notPlaced;
  std::set<std::string> late, egrLate;
  KeldaL2::hwProgramStatusType egrResult = KeldaL2::vlanXlateSuccess_;
  int ingressWrites = 0;
  // Ingress notifications per key ("Port-Channel1 100").
  std::map<std::string, int> writesOf;
  Qit::Ptr<Ingress> ingress = new Ingress(this);
  Qit::Ptr<Egress> egress = new Egress(this);
};

struct World {
  explicit World(bool vfi) {
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(vfi);
    agent->modNotificationIs(true);
    agent->moduleSmIs(agent.ptr(), Qit::Ptr<KeldaCentral::SCSystemStatus const>(host.sysStatus()));
    host.insertModule(1, 2);
    host.portIs(eth3, 1, 3);
    host.portIs(eth4, 1, 4);
    host.portIs(eth9, 2, 9);
    fcsd->keldaIntfToLagIs(po1, KeldaCentral::KeldaLag(7));
    fcsd->keldaIntfToVirtualPortNativeIs(po1, KeldaCentral::VirtualPort(40));
    fcsd->portToLagIs(eth3, po1);
    fcsd->portToLagIs(eth4, po1);
    helper = new KeldaL2::SubIntfOzoHelper(Qit::Name("subIntfHelper"), fcsd, agent.ptr(), m.config,
                                           m.egrConfig, inverse, m.status, m.egrStatus, holder);
  }

  struct Agent : KeldaCentral::FeatureAgentBase {
    Agent() : KeldaCentral::FeatureAgentBase(Qit::Name("agent")) {}
  };
  // The translation written for a key: its new VLAN, 0 when none.
  Qit::U16 in(Nexo::IntfId const& intf, Qit::U16 tag) const {
    PortVlanKey const k(intf, tag);
    return m.config->portVlanXlateConfigIteratorConst().isMemberOf(k)
               ? m.config->portVlanXlateConfig(k).outVlanId().value()
               : 0;
  }
  Qit::U16 out(Nexo::IntfId const& intf, Qit::U16 vlan) const {
    PortVlanKey const k(intf, vlan);
    return m.egrConfig->egrPortVlanXlateConfigIteratorConst().isMemberOf(k)
               ? m.egrConfig->egrPortVlanXlateConfig(k).outVlanId().value()
               : 0;
  }
  // The parent's reference count; -1 without an entry.
  int refs(Nexo::IntfId const& intf) const {
    auto const map = helper->intf2IntVlanMap(intf);
    return map ? int(map->intVlanSize()) : -1;
  }
  bool listed(Nexo::IntfId const& intf) const { return vt->portListIteratorConst().isMemberOf(intf); }

  KeldaTest::TestHost host;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd{host.fcsd()};
  Qit::Ptr<Agent> agent = new Agent();
  Managers m;
  Qit::Ptr<KeldaL2::PortVlanXlateInverseConfigDir> inverse =
      new KeldaL2::PortVlanXlateInverseConfigDir(Qit::Name("inverse"));
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> vt = new KeldaCentral::KeldaVTPortStatus(Qit::Name("vt"));
  Qit::Ptr<KeldaL2::SubIntfPortVTSm> holder = KeldaL2::SubIntfPortVTSm::SubIntfPortVTSmIs(vt);
  Qit::Ptr<KeldaL2::SubIntfOzoHelper> helper;
};

}  // namespace SubIntfTest
