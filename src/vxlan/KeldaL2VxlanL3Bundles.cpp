/*
 * Forwards the reads, writes and deletes of the two VXLAN bundles to whichever directory the
 * bundle holds at that moment, and adapts the bundles to the MAC side's narrow interfaces. The
 * forwarding views test the reference first, so a bundle works before its directories are set:
 * reads give defaults and writes are dropped. Iterations go through heldOrEmpty and delete-alls
 * through deleteEach. The readers at the end keep a pointer to the bundle, not to a directory, so
 * they follow a directory that is set or replaced later.
 */
#include "vxlan/KeldaL2VxlanL3Bundles.h"

#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2TypeName.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanL3Config, "KeldaL2::VxlanL3Config", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanL3Status, "KeldaL2::VxlanL3Status", "Qit::PtrInterface")

// Registered under their short names as well: tools name the types either way.
KELDAL2_TYPE_NAME(KeldaL2::VxlanL3Config, "VxlanL3Config", "Qit::PtrInterface")
KELDAL2_TYPE_NAME(KeldaL2::VxlanL3Status, "VxlanL3Status", "Qit::PtrInterface")

namespace KeldaL2 {

namespace {

// Deletes every entry of the collection `(dir.*iterator)()` one at a time through the directory's own
// delete, reading the bundle's reference again before each: a reactor of the directory may unset it.
template <class Bundle, class Dir, class Iter, class Del>
void deleteEach(Bundle const& bundle, Qit::Ptr<Dir> const& (Bundle::*held)() const noexcept, Iter iterator,
                Del del) {
  // This copy of the pointer keeps the walked directory alive for the iterator, even if a reactor
  // makes the bundle drop its own reference.
  Qit::Ptr<Dir> const dir = (bundle.*held)();
  if (!dir) return;
  for (auto it = ((*dir).*iterator)(); it; ++it) {
    Qit::Ptr<Dir> const now = (bundle.*held)();
    // Unsetting the reference midway ends the walk and leaves the rest in place: with VLANs 10, 20
    // and 30, an unset during the delete of 10 keeps 20 and 30.
    if (!now) return;
    // The loop advances the same iterator after the delete, so `del` must use a directory delete
    // that takes the iterator and leaves it able to move on.
    del(*now, it);
  }
}

// The directory a view reads: the held one, or (while none is held) one that stays empty for the life of
// the process, so that an iteration or a membership test finds nothing.
template <class Dir>
Dir const& heldOrEmpty(Qit::Ptr<Dir> const& held) {
  // One empty directory exists per Dir type, made on first use. It is allocated and never freed,
  // so no destructor runs for it at process exit and late readers still find it.
  static Qit::Ptr<Dir> const* const empty = new Qit::Ptr<Dir>(new Dir("empty"));
  // The result is a plain reference into `held` or the static, so it must not outlive the held
  // pointer; the callers here use it within one expression.
  return held ? *held : **empty;
}

}  // namespace

KeldaCentral::VlanMappingDir::VlanMappingIteratorConst VxlanL3Config::vlanMappingIteratorConst() const {
  return heldOrEmpty(vlanMappingDir()).vlanMappingIteratorConst();
}
KeldaCentral::VirtualPortListDir::VirtualPortListIteratorConst VxlanL3Config::virtualPortListIteratorConst()
    const {
  return heldOrEmpty(virtualPortListDir()).virtualPortListIteratorConst();
}
KeldaCentral::VlanSvpDir::VlanSvpIteratorConst VxlanL3Config::vlanSvpIteratorConst() const {
  return heldOrEmpty(vlanSvpDir()).vlanSvpIteratorConst();
}
KeldaCentral::VxlanL3StatusEntryDir::VxlanL3StatusEntryIteratorConst
VxlanL3Status::vxlanL3StatusEntryIteratorConst() const {
  return heldOrEmpty(vxlanL3StatusEntryDir()).vxlanL3StatusEntryIteratorConst();
}
KeldaCentral::VlanSvpDir::VlanSvpIteratorConst VxlanL3Status::vlanSvpIteratorConst() const {
  return heldOrEmpty(vlanSvpDir()).vlanSvpIteratorConst();
}

Qit::Ptr<VxlanL3Config> VxlanL3Config::qitConstruct(Qit::GenericIf::List const& args) {
  // Built only for its check that no arguments were given.
  Qit::Reflect::ListArgs const checked(args, "VxlanL3Config", 0);
  (void)checked;
  return vxlanL3ConfigFactory();
}

Qit::Ptr<VxlanL3Config> vxlanL3ConfigFactory() { return new VxlanL3Config(); }

// ---- VxlanL3Config ----

KeldaCentral::VlanMapping VxlanL3Config::vlanMapping(Bridging::VlanId vlan) const {
  // The default mapping covers two cases, no directory and no entry for the VLAN; a caller that
  // must tell them apart tests vlanMappingDir() itself.
  return vlanMappingDir() ? vlanMappingDir()->vlanMapping(vlan) : KeldaCentral::VlanMapping();
}
void VxlanL3Config::vlanMappingIs(Bridging::VlanId vlan, KeldaCentral::VlanMapping const& mapping) {
  // Without a directory the write is lost: nothing is queued, so a directory set later does not
  // receive it and the writer has to repeat it.
  if (vlanMappingDir()) vlanMappingDir()->vlanMappingIs(vlan, mapping);
}
void VxlanL3Config::vlanMappingDel(Bridging::VlanId vlan) {
  if (vlanMappingDir()) vlanMappingDir()->vlanMappingDel(vlan);
}
Qit::U32 VxlanL3Config::vlanMappings() const {
  return vlanMappingDir() ? vlanMappingDir()->vlanMappings() : 0;
}
void VxlanL3Config::vlanMappingDelAll() {
  // The first member pointer lets deleteEach read the bundle's reference again on each round; the
  // second opens the iterator on the directory found at the start.
  deleteEach(*this, &VxlanL3Config::vlanMappingDir, &KeldaCentral::VlanMappingDir::vlanMappingIterator,
             [](KeldaCentral::VlanMappingDir& d, auto& it) { d.vlanMappingDel(it); });
}

KeldaCentral::VirtualPortInfo VxlanL3Config::virtualPortList(KeldaCentral::PortVlanKey const& key) const {
  return virtualPortListDir() ? virtualPortListDir()->virtualPortList(key) : KeldaCentral::VirtualPortInfo();
}
void VxlanL3Config::virtualPortListIs(KeldaCentral::PortVlanKey const& key,
                                      KeldaCentral::VirtualPortInfo const& info) {
  // Dropped without a directory, as with vlanMappingIs.
  if (virtualPortListDir()) virtualPortListDir()->virtualPortListIs(key, info);
}
KeldaCentral::VirtualPortInfo VxlanL3Config::virtualPortListDel(KeldaCentral::PortVlanKey const& key) {
  // The directory's own return value is passed on, so the caller learns which virtual port was
  // removed without a lookup beforehand.
  return virtualPortListDir() ? virtualPortListDir()->virtualPortListDel(key)
                              : KeldaCentral::VirtualPortInfo();
}
Qit::U32 VxlanL3Config::virtualPortLists() const {
  // Zero means either an empty directory or none at all.
  return virtualPortListDir() ? virtualPortListDir()->virtualPortLists() : 0;
}
void VxlanL3Config::virtualPortListDelAll() {
  deleteEach(*this, &VxlanL3Config::virtualPortListDir,
             &KeldaCentral::VirtualPortListDir::virtualPortListIterator,
             [](KeldaCentral::VirtualPortListDir& d, auto& it) { d.virtualPortListDel(it); });
}

KeldaCentral::VirtualPort VxlanL3Config::vlanSvp(Bridging::VlanId vlan) const {
  return vlanSvpDir() ? vlanSvpDir()->vlanSvp(vlan) : KeldaCentral::VirtualPort();
}
void VxlanL3Config::vlanSvpIs(Bridging::VlanId vlan, KeldaCentral::VirtualPort svp) {
  // Writes the announcement directory. VxlanL3Status has a view of the same name over its own
  // separate reference, so a write here does not change the answer read there unless both bundles
  // are given the same directory.
  if (vlanSvpDir()) vlanSvpDir()->vlanSvpIs(vlan, svp);
}
void VxlanL3Config::vlanSvpDel(Bridging::VlanId vlan) {
  if (vlanSvpDir()) vlanSvpDir()->vlanSvpDel(vlan);
}
Qit::U32 VxlanL3Config::vlanSvps() const { return vlanSvpDir() ? vlanSvpDir()->vlanSvps() : 0; }
void VxlanL3Config::vlanSvpDelAll() {
  deleteEach(*this, &VxlanL3Config::vlanSvpDir, &KeldaCentral::VlanSvpDir::vlanSvpIterator,
             [](KeldaCentral::VlanSvpDir& d, auto& it) { d.vlanSvpDel(it); });
}

// ---- VxlanL3Status ----

KeldaCentral::VxlanL3StatusEntry VxlanL3Status::vxlanL3StatusEntry(Qit::U16 vfi) const {
  // Keyed by VFI, unlike the VLAN-keyed views around it.
  return vxlanL3StatusEntryDir() ? vxlanL3StatusEntryDir()->vxlanL3StatusEntry(vfi)
                                 : KeldaCentral::VxlanL3StatusEntry();
}
void VxlanL3Status::vxlanL3StatusEntryIs(Qit::U16 vfi, KeldaCentral::VxlanL3StatusEntry const& entry) {
  if (vxlanL3StatusEntryDir()) vxlanL3StatusEntryDir()->vxlanL3StatusEntryIs(vfi, entry);
}
void VxlanL3Status::vxlanL3StatusEntryDel(Qit::U16 vfi) {
  if (vxlanL3StatusEntryDir()) vxlanL3StatusEntryDir()->vxlanL3StatusEntryDel(vfi);
}
Qit::U32 VxlanL3Status::vxlanL3StatusEntrys() const {
  return vxlanL3StatusEntryDir() ? vxlanL3StatusEntryDir()->vxlanL3StatusEntrys() : 0;
}
void VxlanL3Status::vxlanL3StatusEntryDelAll() {
  // Stops early like the other delete-alls if a reactor unsets vxlanL3StatusEntryDir during the
  // walk.
  deleteEach(*this, &VxlanL3Status::vxlanL3StatusEntryDir,
             &KeldaCentral::VxlanL3StatusEntryDir::vxlanL3StatusEntryIterator,
             [](KeldaCentral::VxlanL3StatusEntryDir& d, auto& it) { d.vxlanL3StatusEntryDel(it); });
}

KeldaCentral::VirtualPort VxlanL3Status::vlanSvp(Bridging::VlanId vlan) const {
  // A missing directory and an unanswered VLAN both give the default port here;
  // VxlanL3StatusReader::vlanSvp reports them as no value instead.
  return vlanSvpDir() ? vlanSvpDir()->vlanSvp(vlan) : KeldaCentral::VirtualPort();
}
void VxlanL3Status::vlanSvpIs(Bridging::VlanId vlan, KeldaCentral::VirtualPort svp) {
  if (vlanSvpDir()) vlanSvpDir()->vlanSvpIs(vlan, svp);
}
void VxlanL3Status::vlanSvpDel(Bridging::VlanId vlan) {
  if (vlanSvpDir()) vlanSvpDir()->vlanSvpDel(vlan);
}
Qit::U32 VxlanL3Status::vlanSvps() const { return vlanSvpDir() ? vlanSvpDir()->vlanSvps() : 0; }
void VxlanL3Status::vlanSvpDelAll() {
  deleteEach(*this, &VxlanL3Status::vlanSvpDir, &KeldaCentral::VlanSvpDir::vlanSvpIterator,
             [](KeldaCentral::VlanSvpDir& d, auto& it) { d.vlanSvpDel(it); });
}

// ---- the MAC side's views ----

namespace {

// Answers the MAC side's mapping questions from a configuration bundle, looking the directory up
// again on each call so that a replaced one is seen at once.
class VxlanL3ConfigReader : public VxlanL3ConfigIf {
 public:
  // The bundle must not be null, because stored() dereferences it without a test;
  // vxlanL3ConfigReader ensures this.
  explicit VxlanL3ConfigReader(Qit::Ptr<VxlanL3Config const> config) : config_(std::move(config)) {}
  // The learn road asks these of every MAC: the mapping is read where the directory keeps it, not copied.
  bool vlanMapping(Bridging::VlanId vlan) const override {
    KeldaCentral::VlanMapping const* const m = stored(vlan);
    // A stored mapping equal to the default counts as unmapped, matching what the by-value view
    // shows. VLAN 10 with {10, 10, 5000} gives true; an entry holding {1, 0, 0} gives false.
    return m != nullptr && !(*m == KeldaCentral::VlanMapping());
  }
  std::uint16_t mappingVfi(Bridging::VlanId vlan) const override {
    KeldaCentral::VlanMapping const* const m = stored(vlan);
    // An unmapped VLAN gives the default mapping's VFI, 0; VLAN 10 with {10, 10, 5000} gives 10.
    return m != nullptr ? m->vfi() : KeldaCentral::VlanMapping().vfi();
  }

 private:
  // The VLAN's mapping in the directory; null without a directory or a mapping (both read the default).
  KeldaCentral::VlanMapping const* stored(Bridging::VlanId vlan) const {
    // Bound by reference to avoid copying the counted pointer. The mapping returned below lies in
    // the directory's storage, so callers read it at once and do not keep it.
    Qit::Ptr<KeldaCentral::VlanMappingDir> const& dir = config_->vlanMappingDir();
    return dir ? dir->vlanMappingFound(vlan) : nullptr;
  }

  Qit::Ptr<VxlanL3Config const> config_;
};

// Answers the MAC side's VLAN SVP question from a status bundle, which must not be null;
// vxlanL3StatusReader ensures this.
class VxlanL3StatusReader : public VxlanL3StatusIf {
 public:
  explicit VxlanL3StatusReader(Qit::Ptr<VxlanL3Status const> status) : status_(std::move(status)) {}
  std::optional<std::uint16_t> vlanSvp(Bridging::VlanId vlan) const override {
    Qit::Ptr<KeldaCentral::VlanSvpDir> const& dir = status_->vlanSvpDir();
    // Membership is tested before the lookup because reading an absent VLAN would give 65535,
    // which would look like a stored answer.
    if (!dir || !dir->vlanSvpIteratorConst().isMemberOf(vlan)) return std::nullopt;
    return dir->vlanSvp(vlan).vpIndex();
  }

 private:
  Qit::Ptr<VxlanL3Status const> status_;
};

}  // namespace

Qit::Ptr<VxlanL3ConfigIf const> vxlanL3ConfigReader(Qit::Ptr<VxlanL3Config const> const& config) {
  // Callers must test the result: a null bundle gives no reader rather than one that reads
  // defaults.
  if (!config) return {};
  return new VxlanL3ConfigReader(config);
}

Qit::Ptr<VxlanL3StatusIf const> vxlanL3StatusReader(Qit::Ptr<VxlanL3Status const> const& status) {
  if (!status) return {};
  // The reader holds a counted pointer, so the bundle lives at least as long as its reader.
  return new VxlanL3StatusReader(status);
}

}  // namespace KeldaL2
