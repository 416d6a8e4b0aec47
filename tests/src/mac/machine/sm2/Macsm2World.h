// The MAC state machine world of tests/src/macsm with a state machine whose host operations can be
// recorded: `record` set, addHost, removeHost and addMcastHost only note their calls (and addHost answers
// `addAnswer`); otherwise they run as built.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Quill/Kimbo.h"
#include "mac/machine/KeldaL2VxlanL3ConfigIf.h"
#include "src/mac/machine/sm/MacSmWorld.h"

namespace MacSmTest {

// Swaps the world's state machine for one that writes its host commands down as text, so a test
// can compare what was asked for without the table operations being carried out. Macsm2World
// builds the RecordingSm and holds it twice: as sm for the code under test, and as rsm for the
// recorded lists and settings. HelperVxlanL3Config answers VLAN mappings from a plain set and
// takes effect once a test hands it to sm.
class RecordingSm : public KeldaL2::MacAddrSm {
 public:
  using MacAddrSm::MacAddrSm;

  OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const& k, Nexo::IntfId const& intf,
                                   std::uint16_t tunnelId, bool movedToLocal,
                                   Bridging::EntryType entryType) override {
    if (!record) return MacAddrSm::addHost(k, intf, tunnelId, movedToLocal, entryType);
    added.push_back(k.stringValue() + " " + intf.stringValue() + " " + std::to_string(unsigned(entryType)));
    return addAnswer;
  }
  void removeHost(Bridging::MacVlanPair const& k, Bridging::EntryType entryType) override {
    if (!record) return MacAddrSm::removeHost(k, entryType);
    removed.push_back(k.stringValue() + " " + std::to_string(unsigned(entryType)));
  }
  OzoTypes::TableAddStatus addMcastHost(Bridging::MacVlanPair const& k, std::int64_t mcastId,
                                        std::uint32_t classId) override {
    if (!record) return MacAddrSm::addMcastHost(k, mcastId, classId);
    // Raised before the call is noted, so a failed add leaves nothing in mcastAdded.
    if (!mcastAddError.empty()) throw Kimbo::Exception(mcastAddError);
    mcastAdded.push_back(k.stringValue() + " " + std::to_string(mcastId));
    return OzoTypes::TableAddStatus::tableAddSuccess;
  }

  bool record = true;
  OzoTypes::TableAddStatus addAnswer = OzoTypes::TableAddStatus::tableAddSuccess;
  std::vector<std::string> added, removed, mcastAdded;
  // When set, addMcastHost raises the shared-memory library's base exception with it.
  std::string mcastAddError;
};

class HelperVxlanL3Config : public KeldaL2::VxlanL3ConfigIf {
 public:
  std::set<std::uint16_t> mapped;
  bool vlanMapping(Bridging::VlanId vlan) const override { return mapped.count(vlan.value()) != 0; }
  // A mapped VLAN answers its own number, 30 for 30, and an unmapped one 0.
  std::uint16_t mappingVfi(Bridging::VlanId vlan) const override {
    return vlanMapping(vlan) ? vlan.value() : 0;
  }
};

class Macsm2World : public MacSmWorld {
 protected:
  Macsm2World() {
    // Lets go of the base world's state machine before another is built on the same timer wheel,
    // fcsd and staging.
    sm = nullptr;
    rsm = new RecordingSm(Qit::Name("macHelper"), timerWheel, fcsd, 0, staging,
                          KeldaL2::l2StagingStatusFactory(), nullptr, bridgingConfig);
    // This `record` is the world's shadow table, which tests fill through macEntryIs, not the bool
    // of RecordingSm.
    rsm->macAddrTblShadowIs(record);
    rsm->l2ModFifoIntake()->clearModuleInfo();
    rsm->l2ModEventSm()->initializedIs(true);
    sm = rsm;
  }
  ~Macsm2World() override { rsm = nullptr; }

  Qit::Ptr<RecordingSm> rsm;
};

}  // namespace MacSmTest
