// KeldaL2::McastMacAddrSm: the reactor that programs the MAC entries of the programmed multicast groups.
//
// Role on the multicast road: the multicast group manager publishes every multicast MAC and VLAN whose
// group the chips hold in two shared-memory tables (VLAN forwarding and VFI forwarding, both
// KeldaL2::McastMacAddrStatus); for every key added or changed in either this machine has the MAC helper
// add a multicast host pointing to the record's group (`addMcastHost`), and for every key that went it has
// the helper remove the host. It holds no table of its own.
//
// Owns its two reactors (one per table, each with a plain back pointer that the machine clears when it
// goes); holds the MAC helper and the watched tables by counted pointer. The unicast agent makes one when
// it starts its MAC machines. Invariants: a reactor marked for deletion, or without owner, delivers
// nothing; re-pointing a reactor at another table runs one pass over that table (keys only the old table
// held are not visited); the VLAN table is programmed only on chips that do not forward through VFIs; a
// pass runs only once the machine, the helper and the helper's MAC table shadow are ready.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/KeldaL2Mcast.h"
#include "common/KeldaL2TypeRecord.h"

namespace KeldaL2 {

class KeldaL2MacAddrSmHelper;

class McastMacAddrSm : public Qit::PtrInterface {
 public:
  class QitMcastMacAddrStatus;
  class QitVfiMcastMacAddrStatus;

#define KELDAL2_MCAST_MAC_ADDR_SM_ATTRS(A)                                                      \
  A(SCALAR, macAddrSmHelper, MacAddrSmHelper, ::Qit::Ptr<::KeldaL2::KeldaL2MacAddrSmHelper>)    \
  A(REACTOR, mcastMacAddrStatus, McastMacAddrStatus, ::KeldaL2::McastMacAddrStatus const,       \
    QitMcastMacAddrStatus)                                                                      \
  A(REACTOR, vfiMcastMacAddrStatus, VfiMcastMacAddrStatus, ::KeldaL2::McastMacAddrStatus const, \
    QitVfiMcastMacAddrStatus)                                                                   \
  A(NAMED_OP, handleMcastMacAddr, HandleMcastMacAddr, ("key"), ::Bridging::MacVlanPair)         \
  A(NAMED_OP, handleVfiMcastMacAddr, HandleVfiMcastMacAddr, ("key"), ::Bridging::MacVlanPair)   \
  A(SCALAR, initialized, Initialized, bool, false)                                              \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(McastMacAddrSm, Qit::PtrInterface, "KeldaL2::McastMacAddrSm", KELDAL2_MCAST_MAC_ADDR_SM_ATTRS)
#undef KELDAL2_MCAST_MAC_ADDR_SM_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  // Builds the machine (its first pass included) and switches its notification on.
  static Qit::Ptr<McastMacAddrSm> McastMacAddrSmIs(Qit::Ptr<KeldaL2MacAddrSmHelper> const& helper,
                                                   Qit::Ptr<McastMacAddrStatus const> const& vlanTable,
                                                   Qit::Ptr<McastMacAddrStatus const> const& vfiTable);
  McastMacAddrSm(Qit::Ptr<KeldaL2MacAddrSmHelper> const& helper,
                 Qit::Ptr<McastMacAddrStatus const> const& vlanTable,
                 Qit::Ptr<McastMacAddrStatus const> const& vfiTable);
  ~McastMacAddrSm() override;

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // The first pass: `initialized` set, then every key of both tables.
  void handleInitialized();
  // One key of the VLAN (VFI) table, or every key it holds.
  void handleMcastMacAddr(Bridging::MacVlanPair const& key);
  void handleMcastMacAddr();
  void handleVfiMcastMacAddr(Bridging::MacVlanPair const& key);
  void handleVfiMcastMacAddr();

 private:
  bool helperReady(bool needShadow) const;
  void handleKey(McastMacAddrStatus const* table, Bridging::MacVlanPair const& key, char const* name);
};

// Watches one table for the machine; re-pointed at another table it runs the owner's pass over it.
class McastMacAddrSm::QitMcastMacAddrStatus : public McastMacAddrStatus::NotifieeConst {
 public:
  QitMcastMacAddrStatus(Qit::Ptr<McastMacAddrStatus const> const& table, McastMacAddrSm* sm);
  McastMacAddrSm* mcastMacAddrSm() const { return sm_; }
  void mcastMacAddrSmIs(McastMacAddrSm* sm) { sm_ = sm; }
  using McastMacAddrStatus::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& table) override;
  void onMcastMacAddr(Bridging::MacVlanPair const& key) override;
  void onMcastMacAddrqitImmediate() override;

 private:
  McastMacAddrSm* sm_;
};

class McastMacAddrSm::QitVfiMcastMacAddrStatus : public McastMacAddrStatus::NotifieeConst {
 public:
  QitVfiMcastMacAddrStatus(Qit::Ptr<McastMacAddrStatus const> const& table, McastMacAddrSm* sm);
  McastMacAddrSm* mcastMacAddrSm() const { return sm_; }
  void mcastMacAddrSmIs(McastMacAddrSm* sm) { sm_ = sm; }
  using McastMacAddrStatus::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& table) override;
  void onMcastMacAddr(Bridging::MacVlanPair const& key) override;
  void onMcastMacAddrqitImmediate() override;

 private:
  McastMacAddrSm* sm_;
};

}  // namespace KeldaL2
