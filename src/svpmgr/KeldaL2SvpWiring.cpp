// The source virtual-port manager's entry in the unicast agent's factories. The shim status and the merged
// QoS trust status are held by the agent through their entities and taken here as their types (another
// type reads as none). The VTEP counter status is the agent's flex counter's (none without one).
#include "svpmgr/KeldaL2SvpManager.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaL2 {

namespace {

template <class T, class R>
Qit::Ptr<T> as(R const& record) {
  return Qit::Ptr<T>(dynamic_cast<T*>(record.ptr()));
}

[[maybe_unused]] bool const installed = [] {
  UnicastManagerFactories f = unicastManagerFactories();
  f.svp = [](UnicastAgent const& agent, SvpManagerArgs const& a) -> Qit::Ptr<SvpManagerIf> {
    KeldaL2FlexCounter const* const counters = agent.flexCounter().ptr();
    return SvpManager::SvpManagerIs(a.svpTableSize, agent.svpConfig(), agent.svpStatus(),
                                    as<KeldaCentral::SvpShimStatus>(agent.svpShimStatus()),
                                    as<KeldaCommon::Qos::TrustStatus const>(agent.qosTrustStatusAllLocal()),
                                    counters ? counters->vtepDecapFlxCntStatus() : nullptr, agent.fcsd());
  };
  unicastManagerFactoriesIs(f);
  return true;
}();

}  // namespace

}  // namespace KeldaL2
