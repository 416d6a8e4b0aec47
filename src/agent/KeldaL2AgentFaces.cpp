// The faces of a top agent: one object per top agent, made on first use, that answers each face from the
// sub-agents and their subsystems as they are at the moment of the call.
#include "agent/KeldaL2AgentFaces.h"

#include "KeldaCentral/HwTableBase.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoHelperVni.h"
#include "Ozo/OzoVlanMachines.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Assert.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/VxlanHwStatus.h"
#include "agent/KeldaL2Agent.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "common/KeldaL2Helper.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcastagent/KeldaL2MulticastAgent.h"
#include "mlag/KeldaL2MlagHelper.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"

namespace KeldaL2 {

namespace {

// Answers a host's questions about the running agent from one object that implements all the
// faces, so an accessor whose subsystem is present returns `this` through another base, and null
// otherwise. No lookup is cached: a query that needs a sub-agent starts from the top agent again,
// goes through the private lookups at the end of the class, and gives null, zero, false or an
// empty value when a step on the way is absent. A face pointer obtained earlier therefore stays
// usable after its subsystem has gone, but then gives only such answers. The faces other than
// AgentFaces have protected destructors, so a host cannot delete the object through them.
class Faces final : public AgentFaces,
                    public MacTableFace,
                    public McastGroupFace,
                    public CmdRingFace,
                    public EgrMaskFace,
                    public LibraryFace {
 public:
  explicit Faces(KeldaL2Agent& top) : top_(top) {}

  // ---- AgentFaces ----
  MacTableFace const* macTable() const override {
    UnicastAgent const* u = unicast();
    return u && u->macAddrTblShadow() ? this : nullptr;
  }
  // Asks only for the unicast agent itself; the machines and records behind the face may still be
  // absent, so each LibraryFace accessor has its own null answer.
  LibraryFace const* library() const override { return unicast() ? this : nullptr; }
  CmdRingFace const* cmdRing() const override {
    UnicastAgent const* u = unicast();
    return u && u->cmdRingManager() ? this : nullptr;
  }
  McastGroupFace const* mcastGroups() const override { return mcastHelper() ? this : nullptr; }
  EgrMaskFace const* egrMasks() const override { return mlag() ? this : nullptr; }

  // Copies the record out, so the map is a snapshot that later stage changes do not touch. A
  // module without a staging entry is missing from the map, which differs from being present with
  // stage 0.
  std::map<std::uint32_t, std::uint32_t> l2xStaged() const override {
    std::map<std::uint32_t, std::uint32_t> out;
    if (auto const l2x = top_.l2xStagingConfig()) {
      for (auto it = l2x->stagedModIdIteratorConst(); it; ++it)
        out[it.key().value()] = static_cast<std::uint32_t>(it.value().stage());
    }
    return out;
  }
  std::map<std::uint32_t, std::uint32_t> l2mcStaged() const override {
    std::map<std::uint32_t, std::uint32_t> out;
    if (auto const l2mc = top_.l2mcStagingConfig()) {
      for (auto it = l2mc->stagedModIdIteratorConst(); it; ++it)
        out[it.key().value()] = static_cast<std::uint32_t>(it.value().stage());
    }
    return out;
  }
  std::optional<std::uint32_t> l2xReference() const override {
    auto const status = top_.l2StagingStatus();
    if (!status) return std::nullopt;
    auto const ref = status->l2xReferenceModId();
    // A null id means that no reference is elected. Testing it before value() keeps that case
    // apart from module 0 being the reference.
    if (ref.isNull()) return std::nullopt;
    return ref.value();
  }
  bool flowPortGroupMachine() const override { return static_cast<bool>(top_.flowdexL2McastHelperSm()); }

  // ---- MacTableFace ----
  MacEntry macEntry(Bridging::MacVlanPair const& key) const override {
    MacAddrTblShadow const* shadow = macShadow();
    // A missing shadow gives the same default entry as an unknown key, so a caller must compare
    // the key of the result to know whether the entry exists.
    return shadow ? shadow->macEntry(key) : MacEntry();
  }
  std::size_t macEntryCount() const override {
    MacAddrTblShadow const* shadow = macShadow();
    return shadow ? shadow->macEntrySize() : 0;
  }
  void forEachMacEntry(std::function<void(MacEntry const&)> const& visit) const override {
    MacAddrTblShadow const* shadow = macShadow();
    if (!shadow) return;
    // The visitor runs in the middle of the live iteration, so it must not add or remove entries
    // of the table.
    for (auto it = shadow->macEntryIteratorConst(); it; ++it) visit(it.value());
  }
  std::optional<std::uint64_t> programmedModules() const override {
    KeldaL2MacAddrSmHelper const* helper = macHelper();
    // No value means that there is no shadow to ask; a value of 0 means that the shadow exists but
    // has no module inserted.
    if (!helper || !helper->macTblShadow()) return std::nullopt;
    return helper->macTblShadow()->modInserted();
  }
  std::optional<Ozo::MacProgramStatus> commandStatus(Bridging::MacVlanPair const& key,
                                                     std::uint32_t module) const override {
    KeldaL2MacAddrSmHelper const* helper = macHelper();
    Qit::Ptr<KeldaL2MacQueueMgr> const queue = helper ? helper->macQueueMgr() : nullptr;
    Ozo::OzoMacProgrammer::CmdPtr cmd;
    // One address can be queued under different hardware key types, so the types are tried in this
    // order and the first command found is kept; once `cmd` is set, the remaining rounds look
    // nothing up.
    for (std::uint8_t hw : {Ozo::macHwKeyBridge(), Ozo::macHwKeyVfi(), Ozo::macHwKeyBridgeDwide()}) {
      if (queue && !cmd) cmd = queue->inProgAddrOp(Ozo::MacEntryKey(key, hw));
    }
    // The cast gives null both for no command and for a command of another class, so one test
    // covers both. The shift binds before the `&`: with a request bitmap of 5 (binary 101), module
    // 2 gives 1 and its status is returned, while module 1 gives 0 and the answer is none.
    auto const* kelda = dynamic_cast<KeldaMacAddrCmd const*>(cmd.ptr());
    if (!kelda || !(kelda->reqBitmap() >> module & 1u)) return std::nullopt;
    return kelda->status();
  }
  std::map<std::uint32_t, NotTaken> entriesNotTaken() const override {
    std::map<std::uint32_t, NotTaken> out;
    KeldaL2MacAddrSmHelper const* helper = macHelper();
    if (!helper || !helper->macQueueMgr()) return out;
    // The braces fill NotTaken by position, so its members must stay in the order entries,
    // tableFull.
    for (auto const& [module, n] : helper->macQueueMgr()->entriesNotTaken())
      out[module] = {n.entries, n.tableFull};
    return out;
  }

  // ---- McastGroupFace ----
  std::uint32_t groupIds() const override { return MaxL2MulticastGroupsAll(); }
  std::vector<std::uint32_t> pendingGroups() const override {
    std::vector<std::uint32_t> out;
    if (KeldaL2McastHelper const* helper = mcastHelper()) {
      for (auto it = helper->pendingMcastGroupIteratorConst(); it; ++it) out.push_back(it.key().value());
    }
    return out;
  }
  bool programsModule(std::uint32_t module) const override {
    KeldaL2McastHelper const* helper = mcastHelper();
    return helper && helper->mcastChipProgrammer(KeldaCentral::ModId(module));
  }
  // An empty bitmap can mean no helper, no meant entry or an entry without members;
  // programsModule() tells whether the module has a programmer at all.
  Kest::PerUnitBitmap l2mcMeant(std::uint32_t module, std::uint32_t id) const override {
    KeldaL2McastHelper const* helper = mcastHelper();
    Qit::Ptr<SingleChipBitmap const> const meant =
        helper ? helper->meantL2mcEntry(KeldaCentral::ModId(module), McastId(id)) : nullptr;
    return meant ? meant->bmp() : Kest::PerUnitBitmap();
  }
  bool groupProgrammed(std::uint32_t id) const override {
    KeldaL2McastHelper const* helper = mcastHelper();
    return helper && helper->hwMcastGrpEntry(McastId(id));
  }
  bool groupFreed(std::uint32_t id) const override {
    KeldaL2McastHelper const* helper = mcastHelper();
    return helper && helper->recycledMcastIdIteratorConst().isMemberOf(static_cast<long long>(id));
  }
  std::uint64_t schanWrites() const override {
    KeldaL2McastHelper const* helper = mcastHelper();
    return helper ? helper->totalNumSchanWriteCmds() : 0;
  }
  std::optional<McastMacAddrInfo> publishedMcastMac(Bridging::MacVlanPair const& key) const override {
    // This record hangs on the top agent, not on the multicast sub-agent, so its presence is
    // tested separately from the helper's.
    if (!top_.mcastMacAddrStatus()) return std::nullopt;
    return top_.mcastMacAddrStatus()->mcastMacAddr(key);
  }

  // ---- CmdRingFace ----
  KeldaCentral::HwTableBase const* tableShadow(std::string const& table, std::uint32_t module,
                                               bool* eccView) const override {
    UnicastAgent const* u = unicast();
    L2CmdRingManager const* ring = u ? u->cmdRingManager().ptr() : nullptr;
    if (!ring) return nullptr;
    Qit::Ptr<SchanAccel::HwShadow> const& shadow = ring->hwShadow();
    if (!shadow) return nullptr;
    // Gives null when the shadow has no table of that name and also when the table is not a
    // HwTableBase.
    auto named = [&](Qit::String8 const& name) {
      return dynamic_cast<KeldaCentral::HwTableBase const*>(shadow->table(name).ptr());
    };
    if (table == "vlanXlate" || table == "egrVlanXlate") {
      // One image per module; a model whose VLAN_XLATE shadow is the ECC view keeps one for all.
      auto const m = static_cast<Qit::U16>(module);
      std::string const base =
          table == "vlanXlate" ? ring->vlanXlateTableName() : ring->egrVlanXlateTableName();
      // The name's suffix is the module's offset in the ring, not its module id: if module 5 has
      // offset 2, the lookup is for base + "-2". Membership is tested first, so modOffset() is
      // asked only for a module the ring knows.
      if (ring->modOffsetIteratorConst().isMemberOf(m)) {
        if (auto const* t = named(base + "-" + std::to_string(ring->modOffset(m)))) return t;
      }
      // Reached when the module has no offset or no image under its own name. Only the ingress
      // table has the ECC fallback; the flag is set even if that lookup then finds nothing.
      if (table == "vlanXlate") {
        *eccView = true;
        return named(base + "Ecc");
      }
      return nullptr;
    }
    // From here on `module` plays no part: each of these tables has one shadow name for all
    // modules. The last return is reached without a check of the name, so callers must pass one of
    // the names listed at the face.
    if (table == "sourceVp") return named(ring->sourceVpTableName());
    if (table == "vfi") return named(ring->vfiTableName());
    if (table == "egrVfi") return named(ring->egrVfiTableName());
    if (table == "ingVtap") return named(ring->ivtapTableName());
    return named(ring->evtapTableName());
  }

  // ---- EgrMaskFace ----
  std::uint32_t chipModel() const override {
    MlagHelper const* m = mlag();
    return m ? m->chipModel() : 0;
  }
  std::map<std::uint32_t, std::uint32_t> unprogrammedModules() const override {
    std::map<std::uint32_t, std::uint32_t> out;
    if (MlagHelper const* m = mlag()) {
      for (auto const& [module, model] : m->unprogrammedModules()) out[module.value()] = model;
    }
    return out;
  }
  Kest::PerUnitBitmap egrMask(std::uint32_t module, std::uint32_t index) const override {
    MlagHelper const* m = mlag();
    Qit::Ptr<HwEgrMaskEntryList> const copy =
        m ? m->hwEgrMaskEntryList(KeldaCentral::ModId(module)) : nullptr;
    // The condition groups as (copy && member) ? entry : empty, so the list is read only at an
    // index it holds.
    return copy && copy->hwEgrMaskEntryIteratorConst().isMemberOf(index) ? copy->hwEgrMaskEntry(index)
                                                                         : Kest::PerUnitBitmap();
  }

  // ---- LibraryFace ----
  OzoHelper::OzoHelperMacAddrSm* macAddrSm() const override {
    // Like the other accessors of this face that return pointers, this takes no count for the
    // caller: the pointer is borrowed and must not be deleted.
    UnicastAgent const* u = unicast();
    return u ? u->macAddrSmHelper().ptr() : nullptr;
  }
  Ozo::VlanMappingSm* vlanMappingSm() const override {
    UnicastAgent const* u = unicast();
    // The agent's machine wraps the library's own; the host gets the inner one, or null when it is
    // not a VlanMappingSm.
    return u && u->vlanMappingSm() ? dynamic_cast<Ozo::VlanMappingSm*>(u->vlanMappingSm()->libraryMachine())
                                   : nullptr;
  }
  Bridging::VlanStatusDir* vlanStatusDir() const override {
    UnicastAgent const* u = unicast();
    return u ? u->vlanStatusDir().ptr() : nullptr;
  }
  VlanPhyIntfStatusLib::VlanPhyIntfStatusDir* vlanPhyIntfStatusDir() const override {
    UnicastAgent const* u = unicast();
    return u ? u->vlanPhyIntfStatusDir().ptr() : nullptr;
  }
  std::optional<PortVlanXlate> portVlanXlate(Nexo::IntfId const& intf, std::uint16_t vlan) const override {
    UnicastAgent const* u = unicast();
    // None stands for a missing status record only. Whether the mapping itself is on the chip is
    // told by `programmed` in the result.
    if (!u || !u->portVlanXlateStatusDir()) return std::nullopt;
    PortVlanXlateStatus const status = u->portVlanXlateStatusDir()->portVlanXlateStatus(
        KeldaCentral::PortVlanKey(intf, Bridging::VlanId(vlan)));
    return PortVlanXlate{status.hwProgramStatus(), status.svp()};
  }
  OzoHelper::OzoHelperVni* vniHelper() const override {
    UnicastAgent const* u = unicast();
    return u ? u->helperVni().ptr() : nullptr;
  }
  OzoHelper::OzoHelperVtep* vtepHelper() const override {
    UnicastAgent const* u = unicast();
    return u ? u->helperVtep().ptr() : nullptr;
  }
  Ozo::VXLAN::RemoteMacInfoDir* remoteMacInfoDir() const override {
    UnicastAgent const* u = unicast();
    return u ? u->remoteMacInfoDir().ptr() : nullptr;
  }
  Vxlan::VxlanHwStatusDir* vxlanHwStatusDir() const override {
    UnicastAgent const* u = unicast();
    return u ? u->vxlanHwStatusDir().ptr() : nullptr;
  }
  bool subIntfMachine() const override {
    UnicastAgent const* u = unicast();
    return u && u->subIntfSm();
  }
  bool flowVlanXlateMachine() const override {
    UnicastAgent const* u = unicast();
    return u && u->flowVlanXlateSm();
  }

 private:
  // The top agent holds its sub-agents by their base types. The cast gives null both before the
  // sub-agent is created and when it is of another class, and the callers rely on that single
  // test.
  UnicastAgent* unicast() const { return dynamic_cast<UnicastAgent*>(top_.unicastAgent().ptr()); }
  MulticastAgent* multicast() const { return dynamic_cast<MulticastAgent*>(top_.multicastAgent().ptr()); }
  MacAddrTblShadow const* macShadow() const {
    UnicastAgent const* u = unicast();
    return u ? u->macAddrTblShadow().ptr() : nullptr;
  }
  KeldaL2MacAddrSmHelper const* macHelper() const {
    UnicastAgent const* u = unicast();
    return u ? u->macAddrSmHelper().ptr() : nullptr;
  }
  KeldaL2McastHelper* mcastHelper() const {
    MulticastAgent const* m = multicast();
    return m ? m->mcastHelper() : nullptr;
  }
  MlagHelper* mlag() const {
    MulticastAgent const* m = multicast();
    return m ? dynamic_cast<MlagHelper*>(m->mlagHelper().ptr()) : nullptr;
  }

  // A plain reference is enough because the top agent owns this object through faces_; a counted
  // pointer back to it would form a cycle that keeps both alive.
  KeldaL2Agent& top_;
};

}  // namespace

// Defined here because Faces is local to this source file. The object is later deleted through
// AgentFaces, which needs that base's virtual destructor.
AgentFaces& KeldaL2Agent::faces() {
  if (!faces_) faces_ = std::make_unique<Faces>(*this);
  return *faces_;
}

AgentFaces* agentFaces(KeldaCentral::FeatureAgentBase* agent) {
  // A null `agent` also ends in null, since the cast passes null through. For a top agent, the
  // call creates the faces if they do not exist yet.
  auto* top = dynamic_cast<KeldaL2Agent*>(agent);
  return top ? &top->faces() : nullptr;
}

// Reading the limit while it is unset can raise an assertion, which is taken here as nothing to
// clear, so repeated calls do no harm. After a clear, groupIds() reads the same unset limit until
// an activation sets it again.
void processStateClear() {
  try {
    if (MaxL2MulticastGroupsAll()) MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set: no activation ran
  }
}

}  // namespace KeldaL2
