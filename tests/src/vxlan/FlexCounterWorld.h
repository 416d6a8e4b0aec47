// A small world for the VXLAN flex counter owner: an entity manager with the owner's mounts made, the agent's
// face with a remote MAC directory, doubles of the VFI and SVP managers, the VXLAN hardware status and the
// head-end VTEP status, and a descriptor whose text a test reads back.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "Hivedb/EntityManager.h"
#include "Hivedb/MountGroup.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Trace.h"
#include "Records/VxlanHwStatus.h"
#include "vxlan/KeldaL2FlexCounter.h"
#include "vxlan/KeldaL2FlexCounterSources.h"

namespace FlexCounterTest {

// The VFI manager's part: VNI -> (VLAN, VFI index or none), in the order added.
class VfiDouble : public Qit::PtrInterface, public KeldaL2::VniCounterSourceIf {
 public:
  struct Row {
    Vxlan::Vni vni;
    Qit::U16 vlan;
    bool hasVfi;
    Qit::U32 vfiIndex;
  };
  std::vector<Row> rows;
  void mappedVnis(std::vector<Vxlan::Vni>& out) const override {
    for (auto const& r : rows) out.push_back(r.vni);
  }
  Bridging::VlanIdOrNone vniToVlan(Vxlan::Vni vni) const override {
    for (auto const& r : rows)
      if (r.vni == vni) return Bridging::VlanIdOrNone(r.vlan);
    return Bridging::VlanIdOrNone();
  }
  bool vfiIndex(Bridging::VlanId vlan, Qit::U32& index) const override {
    for (auto const& r : rows)
      if (r.vlan == vlan.value() && r.hasVfi) {
        index = r.vfiIndex;
        return true;
      }
    return false;
  }
};

class SvpDouble : public Qit::PtrInterface, public KeldaL2::RemoteVtepSvpSourceIf {
 public:
  std::map<std::string, Qit::U16> svps;
  bool remoteVtepSvp(Nexo::IpAddr const& vtep, Qit::U16& svp) const override {
    auto it = svps.find(vtep.stringValue());
    if (it == svps.end()) return false;
    svp = it->second;
    return true;
  }
};

class Agent : public KeldaL2::FlexCounterAgentIf {
 public:
  Qit::Ptr<Hivedb::EntityManager> em = Hivedb::EntityManager::entityManagerIs();
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> remoteMacInfoDir =
      new Ozo::VXLAN::RemoteMacInfoDir(Qit::Name("rmi"));
  Qit::Ptr<Vxlan::VxlanHwStatusDir> hwStatus = new Vxlan::VxlanHwStatusDir(Qit::Name("vxlanHwStatus"));
  Qit::Ptr<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir> herStatus =
      new Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir(Qit::Name("herVtepStatus"));
  Qit::Ptr<VfiDouble> vfi;
  Qit::Ptr<SvpDouble> svp;
  // A real VFI manager, read in place of the double when set.
  Qit::PtrInterface const* vfiManager = nullptr;
  Agent() { remoteMacInfoDir->vniInfoIs(Qit::Name("vniInfo")); }
  Qit::Ptr<Hivedb::EntityManager> flexCounterEntityManager() const override { return em; }
  Qit::Ptr<Vxlan::VxlanHwStatusDir const> flexCounterVxlanHwStatusDir() const override { return hwStatus; }
  Qit::Ptr<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir const> flexCounterHerVtepStatusDir() const override {
    return herStatus;
  }
  Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> flexCounterRemoteMacInfoDir() const override {
    return remoteMacInfoDir;
  }
  Qit::PtrInterface const* flexCounterVfiManager() const override {
    return vfiManager ? vfiManager : vfi.ptr();
  }
  Qit::PtrInterface const* flexCounterSvpManager() const override { return svp.ptr(); }
};

// The owner over its mounts, made with the chip attributes given (restored when the world goes).
struct World {
  Agent agent;
  Qit::Ptr<KeldaL2::KeldaL2FlexCounter> owner;
  Qit::Ptr<Hivedb::MountGroup> group;

  World(bool counters, bool vxlan) {
    KeldaCentral::keldaAttributes()->aggrChip()->flexCounterSupportedIs(counters);
    KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(vxlan);
    owner = KeldaL2::flexCounterIs(&agent);
    group = Hivedb::MountGroup::mountGroupIs(agent.em);
    owner->doMounts(group);
    for (auto const& m : group->mounts()) agent.em->doMount(m);
  }
  ~World() {
    KeldaCentral::keldaAttributes()->aggrChip()->flexCounterSupportedIs(false);
    KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(false);
  }
  template <class T>
  Qit::Ptr<T> at(char const* path) const {
    return agent.em->getEntity<T>(path);
  }
  Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir> featureConfig() const {
    return at<Ozo::FlexCounter::FeatureConfigDir>("flexCounter/featureConfigDir");
  }
  Qit::Ptr<KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir> pools() const {
    return at<KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir>(
        "flexCounter/agent/poolResponseCollectionDir");
  }
  void complete() { owner->doMountsComplete(agent.em); }
};

// A descriptor the dumps write to; `text()` is all written so far.
class Capture {
 public:
  Capture() : file_(tmpfile()) {}
  ~Capture() { fclose(file_); }
  Qit::U32 fd() const { return static_cast<Qit::U32>(fileno(file_)); }
  std::string text() const {
    std::string out;
    char buf[4096];
    off_t const end = lseek(fileno(file_), 0, SEEK_CUR);
    for (off_t at = 0; at < end;) {
      ssize_t const n = pread(fileno(file_), buf, sizeof buf, at);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    return out;
  }

 private:
  FILE* file_;
};

// Every level of "KeldaL2FlexCounter" on while it lives, its lines kept.
class TraceCapture {
 public:
  TraceCapture() {
    for (int level = 0; level <= 9; ++level) Qit::TraceHandle::levelIs("KeldaL2FlexCounter", level, true);
  }
  ~TraceCapture() {
    for (int level = 0; level <= 9; ++level) Qit::TraceHandle::levelIs("KeldaL2FlexCounter", level, false);
  }
  bool contains(std::string const& text) const {
    for (auto const& m : sink_.messages("KeldaL2FlexCounter"))
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  void clear() { sink_.records.clear(); }

 private:
  Qit::CapturingTraceSink sink_;
};

}  // namespace FlexCounterTest
