// KeldaL2::KeldaL2CapacitySm: the L2 table's capacity report, the chip-specific half of the forwarding
// library's capacity machine (Hardware::Capacity::CapacityHelperSm).
//
// The base owns the schedule: at construction it asks for the table's features ("MAC": the table as a
// whole and "L2"), and on each tick of its clock for one refresh. A refresh walks the staged chip modules
// of the MAC state machine's L2X staging record and, for each module with cached module information,
// counts the valid MAC table shadow entries of that module or of module 0 and files the figures (used,
// room, 0, size) under the module's chip name, feature "L2" first, then the whole table.
//
// Owned by the top agent, which it names by a plain pointer (`agent`, the agent outlives it); holds the
// feature agents' common data through its reactor QitFcsd, which does no work: the data is an input.
// Invariants: a refresh never removes an entry and keeps nothing for the next; the room figure is never
// more than the size (a count above the size reports no room).
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Ozo/CapacityHelperSm.h"
#include "Qit/Attributes.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class KeldaL2Agent;

class KeldaL2CapacitySm : public Hardware::Capacity::CapacityHelperSm {
 public:
  class QitFcsd;

#define KELDA_L2_CAPACITY_SM_ATTRS(A)                                             \
  A(SCALAR, agent, Agent, ::KeldaL2::KeldaL2Agent const*, nullptr)                \
  A(REACTOR, fcsd, Fcsd, ::KeldaCentral::FeatureAgentCommonSmData const, QitFcsd) \
  A(OPERATION, initCapacityTableFeatureMaps, InitCapacityTableFeatureMaps)        \
  A(OPERATION, updateCapacityTable, UpdateCapacityTable)
  QIT_DECLARE(KeldaL2CapacitySm, Hardware::Capacity::CapacityHelperSm, "KeldaL2CapacitySm",
              KELDA_L2_CAPACITY_SM_ATTRS)
#undef KELDA_L2_CAPACITY_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  static constexpr char const* tableName = "MAC";
  static constexpr char const* featureName = "L2";
  static constexpr char const* component = "KeldaL2Capacity";

  KeldaL2CapacitySm(Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus,
                    Qit::Ptr<Qit::Clock const> const& clock);
  ~KeldaL2CapacitySm() override;
  static Qit::Ptr<KeldaL2CapacitySm> KeldaL2CapacitySmIs(
      Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus, Qit::Ptr<Qit::Clock const> const& clock);

  void initCapacityTableFeatureMaps() override;
  void updateCapacityTable() override;
  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;
};

// Holds the common data as the machine's input; no change of it causes any work. Its back pointer is
// the machine's while it is not a zombie.
class KeldaL2CapacitySm::QitFcsd : public KeldaCentral::FeatureAgentCommonSmData::NotifieeConst {
 public:
  QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd, KeldaL2CapacitySm* sm);
  KeldaL2CapacitySm* keldaL2CapacitySm() const { return sm_; }
  void keldaL2CapacitySmIs(KeldaL2CapacitySm* sm) { sm_ = sm; }
  void qitDoZombieReactors(bool zombie) override;

 private:
  KeldaL2CapacitySm* owner_;
  KeldaL2CapacitySm* sm_;
};

}  // namespace KeldaL2
