// The forwarding library's MAC address state machine base: the chip side's half of its MAC support.
//
// `OzoHelper::OzoHelperMacAddrSm` declares the operations through which the library's MAC state machine
// asks a chip family to add, remove and flush hosts, configure aging and learning, verify and repair, in
// the library's slot order. A chip family derives from it and overrides what it supports. The operations
// the library itself supplies (`hwInit`, `addLearntLocalAndRemoveRemoteHost`, `enableLearningOnVlan`,
// `handleVlanDelete`, `verifyLearningOnVlan`, `returnAssertIs`) do nothing in this stand-in: no agent of
// this host calls them; the rest are the chip family's and have no body here.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModuleInfo.h"
#include "Ozo/OzoHelperDot1x.h"
#include "Ozo/OzoParityEvent.h"
#include "Ozo/OzoTypes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "SchanAccel/Coprocessor.h"

namespace OzoHelper {

class OzoHelperMacAddrSm : public Ozo::OzoBaseHelper {
 public:
  explicit OzoHelperMacAddrSm(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {}

  virtual void hwInit() {}
  virtual OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                           std::uint16_t tunnelId, bool movedToLocal,
                                           Bridging::EntryType entryType) = 0;
  virtual OzoTypes::TableAddStatus addLearntLocalAndRemoveRemoteHost(Bridging::MacVlanPair const& key,
                                                                     Nexo::IntfId const& intf,
                                                                     Bridging::EntryType entryType) {
    (void)key;
    (void)intf;
    (void)entryType;
    return OzoTypes::TableAddStatus::tableAddSuccess;
  }
  virtual void removeHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType) = 0;
  virtual OzoTypes::TableAddStatus addRemoteHost(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                                 std::uint32_t nextHopId, std::uint16_t tunnelId,
                                                 bool movedToRemote, Bridging::EntryType entryType,
                                                 bool isUpdate) = 0;
  virtual bool handleLinkStateAtInit() const = 0;
  virtual void flushVlanPort(std::int32_t vlan, Nexo::IntfId const& intf) = 0;
  virtual void flushVlan(std::uint16_t vlan) = 0;
  virtual void flushVlanLag(std::int32_t vlan, Nexo::IntfId const& intf) = 0;
  virtual void flushAll() = 0;
  virtual void removeLag(Nexo::IntfId const& lag) = 0;
  virtual void configureAgingTime(int agingTime) = 0;
  virtual void enableLearning(Nexo::IntfId const& intf, bool enable) = 0;
  virtual void enableLearningOnVlan(Bridging::VlanId vlan, bool enable) {
    (void)vlan;
    (void)enable;
  }
  virtual void handleVlanDelete(Bridging::VlanId vlan) { (void)vlan; }
  virtual void showL2TableAll(std::uint32_t fd) = 0;
  virtual void handleVerify() = 0;
  virtual void verifyLearning(Nexo::IntfId const& intf, bool enable) = 0;
  virtual void verifyLearningOnVlan(Bridging::VlanId vlan, bool enable) {
    (void)vlan;
    (void)enable;
  }
  virtual void verifyRemoteHost(Bridging::MacVlanPair const& key, std::uint32_t nextHopId) = 0;
  virtual void verifyNumRemoteHost(std::uint16_t numRemoteHost) = 0;
  virtual void handleParityEvent(Ozo::ParityEvent::Key key) = 0;
  virtual std::uint32_t getMaxRemoteMacs() = 0;
  virtual void returnAssertIs(OzoTypes::TableAddStatus status) { (void)status; }
  virtual OzoTypes::TableAddStatus addMcastHost(Bridging::MacVlanPair const& key, std::int64_t mcastId,
                                                std::uint32_t classId) = 0;
  // A chip module came (`inserted`) or went.
  virtual void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                            bool inserted) = 0;
};

}  // namespace OzoHelper
