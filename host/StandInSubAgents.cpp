/*
 * Puts a minimal multicast sub-agent in the place of a real one, so the top L2 agent can run its
 * start-up handshake on the host. The constructor makes a type record, the record's newEntity
 * makes the agent, and the agent answers the top agent's mount, module and staging calls at once,
 * with no multicast work behind them. Records and agents share one log, where module changes and
 * reconciles appear in the order they happen.
 */
#include "StandInSubAgents.h"

#include "Qit/QitType.h"
#include "agent/KeldaL2Agent.h"
#include "agent/KeldaL2CliTargets.h"
#include "agent/KeldaL2FdWrite.h"
#include "agent/KeldaL2SubAgents.h"

namespace KeldaHost {

namespace {

using Log = std::vector<std::string>;

template <class Base>
class StandIn : public Base {
 public:
  StandIn(Qit::Name const& name, std::shared_ptr<Log> log, std::weak_ptr<Qit::QitType const> record)
      : Base(name), log_(std::move(log)), record_(std::move(record)) {}

  // The agent holds its record weakly, so it does not keep it alive: the pointer is good only
  // while an owner such as records_ remains, and is null after that.
  Qit::QitType const* fwkType() const override { return record_.lock().get(); }

  void l2AgentIs(KeldaL2::KeldaL2Agent* a) override { l2Agent_ = a; }
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const&) override {}
  void vfiMcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void mlagStatusIs(Qit::Ptr<Mlag::Status const> const&) override {}
  void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const&) override {}
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("insert " + m.modId().stringValue());
  }
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("remove " + m.modId().stringValue());
  }

 protected:
  // An agent named "mc" that reconciles adds "mc:reconcile", so entries of several agents stay
  // distinguishable.
  void log(std::string const& what) { log_->push_back(std::string(this->name()) + ":" + what); }
  // The top agent outlives its sub-agents.
  KeldaL2::KeldaL2Agent* l2Agent_ = nullptr;

 private:
  std::shared_ptr<Log> log_;
  std::weak_ptr<Qit::QitType const> record_;
};

// The multicast group face the stand-in hands the debug commands: it has no group manager behind it, so
// the MAC table commands find their multicast side present (they need none of its groups) and the group
// commands are told plainly that there is nothing to show. The request machine closes the descriptor.
class StandInGroupShow : public KeldaL2::McastGroupShowIf {
 public:
  static constexpr char const* answer =
      "host stand-in multicast sub-agent: no multicast group manager, no groups\n";
  KeldaL2::KeldaL2McastHelper* mcastHelper() override { return nullptr; }
  void showMcastGroupTable(Qit::U32 socket) override { say(socket); }
  void showMcastGroupTableCount(Qit::U32 socket) override { say(socket); }
  void showHardwareMcastGroupTable(Qit::U32 socket, bool, bool, Qit::U32) override { say(socket); }
  void clearShadowMcastGroupTable(Qit::U32 socket) override { say(socket); }

 private:
  static void say(Qit::U32 socket) { KeldaL2::writeAllFd(static_cast<int>(socket), answer); }
};

class StandInMulticastAgent : public StandIn<KeldaL2::MulticastAgentBase> {
 public:
  using StandIn::StandIn;
  KeldaL2::McastGroupShowIf* mcastGroupShow() const override { return &groupShow_; }
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus> const&) override {}
  void timerWheelIs(Qit::Ptr<Kest::TimerWheel const> const&) override {}
  void l2mcStagingConfigIs(Qit::Ptr<KeldaL2::L2mcStagingConfig> const& v) override { l2mc_ = v; }
  void l2StagingStatusIs(Qit::Ptr<KeldaL2::L2StagingStatus const> const&) override {}
  // Passes the completed mounts straight up; l2AgentIs must have come before, or nobody is told.
  void doAgentMountsComplete(Hivedb::MountStatus, Qit::Ptr<Hivedb::EntityManager> const&) override {
    if (l2Agent_) l2Agent_->multicastAgentMountsCompleteIs(true);
  }
  void processModuleComplete() override {
    // Both flags live in the staging config, so without l2mcStagingConfigIs first this does
    // nothing.
    if (!l2mc_) return;
    l2mc_->privateVlanLibSmInitDoneIs(true);
    l2mc_->allPreInitModulesRcvdIs(true);
  }
  // The argument is not read: each call is logged and, given a config, answered with completion.
  void l2mcStagingCompleteIs(bool) override {
    log("reconcile");
    if (l2mc_) l2mc_->stagingCompleteIs(true);
  }

 private:
  Qit::Ptr<KeldaL2::L2mcStagingConfig> l2mc_;
  // Mutable because the const mcastGroupShow hands out a non-const pointer to it.
  mutable StandInGroupShow groupShow_;
};

template <class Agent>
class StandInRecord : public Qit::QitType, public std::enable_shared_from_this<StandInRecord<Agent>> {
 public:
  StandInRecord(char const* name, std::shared_ptr<Log> log) : Qit::QitType(name), log_(std::move(log)) {}
  Qit::Ptr<Qit::Entity> newEntity(Qit::Name const& name, Qit::Dir*) const override {
    // weak_from_this is empty unless a shared_ptr owns the record, hence make_shared in the
    // constructor below.
    return Qit::Ptr<Qit::Entity>(new Agent(name, log_, this->weak_from_this()));
  }

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace

StandInSubAgents::StandInSubAgents() : log_(std::make_shared<Log>()) {
  // A type already registered under this name is kept; records_ then stays empty and standsIn
  // answers false.
  if (!Qit::QitType::type(multicastTypeName)) {
    records_.push_back(std::make_shared<StandInRecord<StandInMulticastAgent>>(multicastTypeName, log_));
  }
}

StandInSubAgents::~StandInSubAgents() = default;

// Names both sub-agent types, though a record is made here for the multicast one alone.
std::vector<std::string> StandInSubAgents::typeNames() { return {unicastTypeName, multicastTypeName}; }

bool StandInSubAgents::standsIn(std::string const& typeName) const {
  for (auto const& r : records_) {
    if (r->name() == typeName) return true;
  }
  return false;
}

}  // namespace KeldaHost
