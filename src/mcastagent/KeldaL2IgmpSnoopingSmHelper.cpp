/*
 * Writes the outcome of IGMP snooping decisions into shared records and later checks that those
 * records agree with each other. The operations that change snooping state end by asking for
 * verification, and handleVerify answers for one VLAN by running a constant table of rules over a
 * small bundle of pointers. The rules read the same flags and router-port set that the operations
 * write, so a change to one side usually needs a matching change to the other. The records may be
 * null, and each write tests its pointer first.
 */
#include "mcastagent/KeldaL2IgmpSnoopingSmHelper.h"

#include <cstdlib>
#include <string>

#include "Qit/Assert.h"
#include "Qit/Trace.h"

QIT_DEFINE_TYPE_OF(KeldaL2::IgmpSnoopingSmHelper, "KeldaL2::IgmpSnoopingSmHelper",
                   "OzoHelper::OzoHelperIgmpSnoopingSm")

namespace KeldaL2 {

namespace {

// The handle is looked up by name on the first call only; the static reference serves later calls.
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("KeldaL2IgmpSnoopingSm");
  return h;
}

// This has to be a macro: inside a helper function, __PRETTY_FUNCTION__ would name that function
// instead of the operation being traced.
#define KELDAL2_IGMP_TRACE_OP() QTRACE(trace(), 8, __PRETTY_FUNCTION__)

// What one VLAN's self-check compares.
struct VerifyState {
  Bridging::VlanId vlanId;
  // These are borrowed pointers, good for one handleVerify call. Apart from `helper`, they may be
  // null.
  Bridging::IgmpSnooping::VlanStatus const* vlanStatus;
  KeldaCentral::KeldaL2Config const* config;
  KeldaL2CommonMulticastData const* scmd;
  IgmpSnoopingSmHelper const* helper;

  // The accessors read a missing record as false or zero, which decides how the rules treat it. A
  // null vlanStatus passes rule 1 but fails rule 7, and a null config fails rules 2 and 3 when
  // forwarding is enabled.
  bool useVlanFloodset() const { return vlanStatus && vlanStatus->useVlanFloodset(); }
  bool snoopingOnSwitch() const { return config && config->enableSnoopingOnSwitch(); }
  bool snoopedVlan() const { return config && config->snoopedVlan(vlanId); }
  std::size_t mrouterCount() const { return scmd ? scmd->mrouterIntfSize() : 0; }
};

// When a rule is checked: with snooping forwarding in the VLAN, without, or always.
enum class When { forwarding, notForwarding, always };
// What a rule walks: nothing (one check), each interface of `routerIntfAllVlans`, or each of `mrouterIntf`.
enum class Over { state, routerIntfAllVlans, mrouterIntf };

// A rule fills exactly one of the two function pointers, the one that matches `over`, and leaves
// the other null. handleVerify calls the pointer that `over` selects without testing it, so a
// mismatched entry would call through null.
struct VerifyRule {
  int number;
  When when;
  Over over;
  // A state rule fails when `fails(state)`; an interface rule when `intfFails(state, intf)`.
  bool (*fails)(VerifyState const&);
  bool (*intfFails)(VerifyState const&, Nexo::IntfId const&);
  // The message, or for an interface rule its ending after "Intf <name>".
  char const* message;
  // Taken from __LINE__ inside the rule's own table entry, so a report points at the rule that
  // failed and not at the shared reporting code.
  int line;
};

// The self-check's rules, checked in this order (rules 1 to 6 with forwarding, 7 and 8 without, 9 always).
constexpr VerifyRule kVerifyRules[] = {
    {1, When::forwarding, Over::state, [](VerifyState const& s) { return s.useVlanFloodset(); }, nullptr,
     "We're not supposed to be using VLAN floodset with forwarding disabled", __LINE__},
    {2, When::forwarding, Over::state, [](VerifyState const& s) { return !s.snoopingOnSwitch(); }, nullptr,
     "Snooping is enabled on this VLAN, should be on switch", __LINE__},
    {3, When::forwarding, Over::state, [](VerifyState const& s) { return !s.snoopedVlan(); }, nullptr,
     "Snooped VLAN collection should contain this VLAN", __LINE__},
    {4, When::forwarding, Over::routerIntfAllVlans, nullptr,
     [](VerifyState const& s, Nexo::IntfId const& intf) { return !s.scmd || !s.scmd->mrouterIntf(intf); },
     " not in Hivedb", __LINE__},
    {5, When::forwarding, Over::mrouterIntf, nullptr,
     [](VerifyState const& s, Nexo::IntfId const& intf) {
       // An empty interface name is passed over here, although rule 6 still counts it. Rules 4, 5
       // and 6 complement each other: with Et1 and Et2 held locally and Et1 and Et3 in
       // mrouterIntf, both sizes are 2 and rule 6 passes, while rule 4 reports Et2 and rule 5
       // reports Et3.
       return !intf.empty() && !s.helper->routerIntfAllVlans(intf);
     },
     " not in local collection", __LINE__},
    {6, When::forwarding, Over::state,
     [](VerifyState const& s) { return s.helper->routerIntfAllVlansSize() != s.mrouterCount(); }, nullptr,
     "All router intfs not in Kelda Hivedb", __LINE__},
    {7, When::notForwarding, Over::state, [](VerifyState const& s) { return !s.useVlanFloodset(); }, nullptr,
     "We're supposed to be using VLAN floodset with forwarding disabled", __LINE__},
    {8, When::notForwarding, Over::state, [](VerifyState const& s) { return s.snoopedVlan(); }, nullptr,
     "Snooped VLAN collection should not contain this VLAN", __LINE__},
    {9, When::always, Over::state,
     [](VerifyState const& s) { return !s.snoopingOnSwitch() && s.mrouterCount() != 0; }, nullptr,
     "mrouterIntf should be empty when Snooping is disabled on switch", __LINE__},
};

constexpr char const* kSourceFile = "KeldaL2IgmpSnoopingSmHelper.cpp";

}  // namespace

IgmpSnoopingSmHelper::IgmpSnoopingSmHelper(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<KeldaL2CommonMulticastData> const& scmd,
    Qit::Ptr<Bridging::IgmpSnooping::HwConfig> const& igmpSnoopingHwConfig,
    Qit::Ptr<KeldaCentral::KeldaL2Config> const& keldaL2Config)
    : OzoHelper::OzoHelperIgmpSnoopingSm(name) {
  fcsdIs(fcsd);
  scmdIs(scmd);
  igmpSnoopingHwConfigIs(igmpSnoopingHwConfig);
  keldaL2ConfigIs(keldaL2Config);
}

IgmpSnoopingSmHelper::~IgmpSnoopingSmHelper() = default;

Qit::Ptr<IgmpSnoopingSmHelper> igmpSnoopingSmHelperFactory(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<KeldaL2CommonMulticastData> const& scmd,
    Qit::Ptr<Bridging::IgmpSnooping::HwConfig> const& igmpSnoopingHwConfig,
    Qit::Ptr<KeldaCentral::KeldaL2Config> const& keldaL2Config) {
  return new IgmpSnoopingSmHelper(name, fcsd, scmd, igmpSnoopingHwConfig, keldaL2Config);
}

// Arguments are taken by position, so the indexes 0 to 4 must stay in the order of the factory's
// parameters, and the 5 must change with their number.
Qit::Ptr<IgmpSnoopingSmHelper> IgmpSnoopingSmHelper::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "IgmpSnoopingSmHelper", 5);
  return igmpSnoopingSmHelperFactory(
      a.at<Qit::Name>(0, "name"), a.at<Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>>(1, "fcsd"),
      a.at<Qit::Ptr<KeldaL2CommonMulticastData>>(2, "scmd"),
      a.at<Qit::Ptr<Bridging::IgmpSnooping::HwConfig>>(3, "igmpSnoopingHwConfig"),
      a.at<Qit::Ptr<KeldaCentral::KeldaL2Config>>(4, "keldaL2Config"));
}

// A helper made this way has four null records: its operations skip their writes, and handleVerify
// has nowhere to report.
Qit::Ptr<Qit::Entity> IgmpSnoopingSmHelper::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return Qit::Ptr<Qit::Entity>(igmpSnoopingSmHelperFactory(name, nullptr, nullptr, nullptr, nullptr));
}

// Called as the last step of an operation, so that the request follows the writes it is meant to
// check. Either link on the way to the verification record may be null, in which case no request
// is made.
void IgmpSnoopingSmHelper::requestVerify() const {
  if (fcsd() && fcsd()->verifyData() && fcsd()->verifyData()->verifyRequired()) {
    fcsd()->verifyData()->doRequestVerify();
  }
}

// No verification is requested here because no rule reads these three settings.
void IgmpSnoopingSmHelper::hwInit() {
  KELDAL2_IGMP_TRACE_OP();
  if (!igmpSnoopingHwConfig()) return;
  igmpSnoopingHwConfig()->igmpSwFloodingWhenSnoopingDisabledIs(true);
  igmpSnoopingHwConfig()->pimSwFloodingWhenSnoopingDisabledIs(false);
  igmpSnoopingHwConfig()->linkLocalMulticastSwFloodingWhenSnoopingDisabledIs(false);
}

void IgmpSnoopingSmHelper::enableSnoopingOnSwitch() {
  KELDAL2_IGMP_TRACE_OP();
  // Nothing in this class sets this back to false, so it stays true after snooping is disabled
  // again.
  if (scmd()) scmd()->igmpSnoopingEverEnabledIs(true);
  if (keldaL2Config()) keldaL2Config()->enableSnoopingOnSwitchIs(true);
  requestVerify();
}

void IgmpSnoopingSmHelper::disableSnoopingOnSwitch() {
  KELDAL2_IGMP_TRACE_OP();
  if (keldaL2Config()) keldaL2Config()->enableSnoopingOnSwitchIs(false);
  if (scmd()) {
    // Rule 9 demands an empty set while the switch flag is off, so the set has to be cleared
    // before verification is requested.
    scmd()->mrouterIntfDelAll();
    scmd()->programUnknownMcastEntriesIs(false);
  }
  requestVerify();
}

// Sets only the VLAN's own flag, the one rules 3 and 8 read. Rule 2 also wants the switch-wide
// flag on while the VLAN forwards, and that is enableSnoopingOnSwitch's work.
void IgmpSnoopingSmHelper::hwEnableSnoopingOnVlan(Bridging::VlanId vlanId) {
  KELDAL2_IGMP_TRACE_OP();
  if (keldaL2Config()) keldaL2Config()->snoopedVlanIs(vlanId, true);
  requestVerify();
}

void IgmpSnoopingSmHelper::hwDisableSnoopingOnVlan(Bridging::VlanId vlanId) {
  KELDAL2_IGMP_TRACE_OP();
  if (keldaL2Config()) keldaL2Config()->snoopedVlanIs(vlanId, false);
  requestVerify();
}

// Brings mrouterIntf into line with the local router interfaces by difference, so entries that are
// right already are not removed in between. With Et1 and Et3 in mrouterIntf and Et1 and Et2 held
// locally as true, Et3 is removed, Et1 stays and Et2 is added.
void IgmpSnoopingSmHelper::updateUnknownIpMulticastInVlan(Bridging::VlanId vlanId) {
  (void)vlanId;
  KELDAL2_IGMP_TRACE_OP();
  if (scmd()) {
    // Every removal comes before the first addition.
    for (auto it = scmd()->mrouterIntfIterator(); it; ++it) {
      Nexo::IntfId const intf = it.key();
      QTRACE(trace(), 1, "Checking if intf " << intf.stringValue() << " is a router");
      if (routerIntfAllVlans(intf)) {
        QTRACE(trace(), 1, "RouterIntf, leaving in");
      } else {
        QTRACE(trace(), 1, "Not a router intf, removing");
        scmd()->mrouterIntfDel(it);
      }
    }
    for (auto it = routerIntfAllVlansIteratorConst(); it; ++it) {
      QTRACE(trace(), 1, "Adding " << it.key().stringValue() << " as router intf in KeldaHivedb");
      // An interface held locally as false is not added; the first loop has already removed it if
      // it was present.
      if (it.value()) scmd()->mrouterIntfIs(it.key(), true);
    }
    // Set after both loops, so that whoever acts on the flag finds the finished set.
    scmd()->programUnknownMcastEntriesIs(true);
  }
  requestVerify();
}

void IgmpSnoopingSmHelper::handleVerify(
    Bridging::VlanId vlanId, bool forwardingEnabled,
    Qit::Ptr<Bridging::IgmpSnooping::VlanStatus const> const& vlanStatus) {
  QTRACE(
      trace(), 8,
      handleVerifySignature << " vlanId " << vlanId << " forwardingEnabled " << (forwardingEnabled ? 1 : 0));
  VerifyState const state{vlanId, vlanStatus.ptr(), keldaL2Config().ptr(), scmd().ptr(), this};
  Qit::Ptr<Ozo::VerifyData> const verifyData = fcsd() ? fcsd()->verifyData() : nullptr;

  // Without a verification record a failure is dropped, in simulation too, because this return
  // comes before the assertion.
  auto report = [&](VerifyRule const& rule, std::string const& message) {
    if (!verifyData) return;
    // Only whether the variable is set matters. When it is unset, the failure goes to the CLI
    // output and the remaining rules still run, so one pass can report several mismatches.
    if (std::getenv("SIMULATION_VMID") == nullptr) {
      verifyData->updateCliVerifyOutput(handleVerifySignature, message);
      return;
    }
    // Stored before the assertion below, so the failure is on record even if that call does not
    // return.
    verifyData->verifyOutputIs(
        Ozo::VerifyOutput{message, kSourceFile, static_cast<Qit::U32>(rule.line), "handleVerify", 3});
    Qit::assertFailed(message, kSourceFile, rule.line, handleVerifySignature);
  };

  for (VerifyRule const& rule : kVerifyRules) {
    // A rule marked `always` matches neither skip test and so runs in both cases.
    if (rule.when == When::forwarding && !forwardingEnabled) continue;
    if (rule.when == When::notForwarding && forwardingEnabled) continue;
    switch (rule.over) {
      case Over::state:
        if (rule.fails(state)) report(rule, rule.message);
        break;
      case Over::routerIntfAllVlans:
        for (auto it = routerIntfAllVlansIteratorConst(); it; ++it) {
          // The rule's message starts with a space because it is joined to the name, as in "Intf
          // Et2 not in Hivedb".
          if (rule.intfFails(state, it.key())) report(rule, "Intf " + it.key().stringValue() + rule.message);
        }
        break;
      case Over::mrouterIntf:
        // This leaves the switch, not the rule loop. With no multicast data there is no set to
        // walk, but rule 4 still reports each local router interface and rule 6 a local collection
        // that is not empty.
        if (!scmd()) break;
        for (auto it = scmd()->mrouterIntfIteratorConst(); it; ++it) {
          if (rule.intfFails(state, it.key())) report(rule, "Intf " + it.key().stringValue() + rule.message);
        }
        break;
    }
  }
}

}  // namespace KeldaL2
