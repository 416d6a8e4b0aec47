// The host's private-VLAN library, as far as the multicast agent builds on it.
//
//   PrivateVlanLib::LibState    the library's state (primary and secondary VLANs), a named entity
//   PrivateVlanLib::CodefState  the library machine's work state: `idle` once it has worked through its
//                               input, false while it is busy
//   PrivateVlanLib::LibSm       the library machine over the bridging configuration and the state
//   KeldaCommon::PrivateVlanLibSmStateMonitor   the base of a watcher of a library machine's work state:
//                               it calls `doHandleIdleCodefState` when the state turns idle and
//                               `doHandleBusyCodefState` when it turns busy, and, when it is switched on
//                               (`initializedIs(true)`), the one of the state it finds
//
// Stand-in: this host configures no private VLAN, so the library machine has nothing to work through and
// its work state is idle from its construction on; the state record's `idleIs` lets a test turn it busy
// and idle again. The library's VLAN logic is not here.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"

namespace PrivateVlanLib {

class LibState : public Qit::Entity {
 public:
  QIT_DECLARE(LibState, Qit::Entity, "PrivateVlanLib::LibState", QIT_NO_ATTRS)
  explicit LibState(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class CodefState : public Qit::PtrInterface {
 public:
#define PRIVATE_VLAN_CODEF_STATE_ATTRS(A) A(SCALAR, idle, Idle, bool, false)
  QIT_DECLARE(CodefState, Qit::PtrInterface, "PrivateVlanLib::CodefState", PRIVATE_VLAN_CODEF_STATE_ATTRS)
#undef PRIVATE_VLAN_CODEF_STATE_ATTRS
  QIT_PLAIN_TYPE_RECORD()
};

class LibSm : public Qit::PtrInterface {
 public:
#define PRIVATE_VLAN_LIB_SM_ATTRS(A)                                              \
  A(SCALAR, bridgingConfig, BridgingConfig, ::Qit::Ptr<::Bridging::Config const>) \
  A(SCALAR, libState, LibState, ::Qit::Ptr<::PrivateVlanLib::LibState>)           \
  A(SCALAR, codefState, CodefState, ::Qit::Ptr<::PrivateVlanLib::CodefState>)
  QIT_DECLARE(LibSm, Qit::PtrInterface, "PrivateVlanLib::LibSm", PRIVATE_VLAN_LIB_SM_ATTRS)
#undef PRIVATE_VLAN_LIB_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  LibSm(Qit::Ptr<Bridging::Config const> const& bridgingConfig, Qit::Ptr<LibState> const& libState);
  static Qit::Ptr<LibSm> LibSmIs(Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                                 Qit::Ptr<LibState> const& libState) {
    return new LibSm(bridgingConfig, libState);
  }
};

}  // namespace PrivateVlanLib

namespace KeldaCommon {

class PrivateVlanLibSmStateMonitor : public Qit::PtrInterface {
 public:
  explicit PrivateVlanLibSmStateMonitor(Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState);
  ~PrivateVlanLibSmStateMonitor() override;

  virtual void doHandleIdleCodefState() {}
  virtual void doHandleBusyCodefState() {}
  // Switched on, the monitor handles the state it finds and then every change of it.
  virtual void initializedIs(bool initialized);
  bool initialized() const { return initialized_; }
  Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState() const { return codefState_; }
  virtual void codefStateIs(Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState);
  virtual void codefStateDel() { codefStateIs(nullptr); }

 private:
  class Reactor;
  void handleState();

  Qit::Ptr<PrivateVlanLib::CodefState const> codefState_;
  Qit::Ptr<Reactor> reactor_;
  bool initialized_ = false;
};

}  // namespace KeldaCommon
