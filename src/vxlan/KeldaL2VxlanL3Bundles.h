// KeldaL2::VxlanL3Config and KeldaL2::VxlanL3Status: the two bundles of the central chip library's
// directories through which the VXLAN bridging side and the layer-3 side exchange VXLAN state.
//
//   VxlanL3Config (this side writes)   vlanMappingDir      VLAN -> {VLAN, VFI = VLAN, VNI}
//                                      virtualPortListDir  (port, VLAN) -> edge virtual port
//                                      vlanSvpDir          VLAN -> VLAN SVP announced to the layer-3 side
//   VxlanL3Status (layer-3 side writes) vxlanL3StatusEntryDir  VFI -> {flood index, VNI}
//                                      vlanSvpDir          VLAN -> the layer-3 side's VLAN SVP answer
//
// A bundle owns no entry and never makes a directory: it holds the references its owner (the unicast
// agent, at mounts complete) sets, and every view (`vlanMapping(vlan)`, `vlanMappings()`, the membership
// and iteration view `vlanMappingIteratorConst()`, ...) reads the held directory on each access (an
// iteration while a reference is unset walks an empty directory); by name a view also writes or deletes one
// entry of that directory. While a reference is unset its count reads 0, `virtualPortListDel` returns the
// default info, and a delete-all deletes nothing. A delete-all removes the entries one by one through the
// directory's own delete, so the directory's reactors hear of each. Setting a reference notifies nobody.
//
// The MAC side reads the bundles through its narrow interfaces (`vxlanL3ConfigReader`,
// `vxlanL3StatusReader`).
#pragma once

#include "KeldaCentral/VxlanL3Dirs.h"
#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "mac/machine/KeldaL2VxlanL3ConfigIf.h"
#include "mac/machine/KeldaL2VxlanL3StatusIf.h"

namespace KeldaL2 {

class VxlanL3Config : public Qit::PtrInterface {
 public:
#define KELDAL2_VXLAN_L3_CONFIG_ATTRS(A)                                                                     \
  A(SCALAR, vlanMappingDir, VlanMappingDir, ::Qit::Ptr<::KeldaCentral::VlanMappingDir>, )                    \
  A(INDEXED, vlanMapping, VlanMapping, ::Bridging::VlanId, ::KeldaCentral::VlanMapping)                      \
  A(OPERATION, vlanMappings, VlanMappings)                                                                   \
  A(SCALAR, virtualPortListDir, VirtualPortListDir, ::Qit::Ptr<::KeldaCentral::VirtualPortListDir>, )        \
  A(INDEXED, virtualPortList, VirtualPortList, ::KeldaCentral::PortVlanKey, ::KeldaCentral::VirtualPortInfo) \
  A(OPERATION, virtualPortLists, VirtualPortLists)                                                           \
  A(SCALAR, vlanSvpDir, VlanSvpDir, ::Qit::Ptr<::KeldaCentral::VlanSvpDir>, )                                \
  A(INDEXED, vlanSvp, VlanSvp, ::Bridging::VlanId, ::KeldaCentral::VirtualPort)                              \
  A(OPERATION, vlanSvps, VlanSvps)
  QIT_DECLARE(VxlanL3Config, Qit::PtrInterface, "KeldaL2::VxlanL3Config", KELDAL2_VXLAN_L3_CONFIG_ATTRS)
#undef KELDAL2_VXLAN_L3_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  VxlanL3Config() = default;
  // By type name: an empty argument list gives an empty bundle; the bundle takes no argument.
  static Qit::Ptr<VxlanL3Config> qitConstruct(Qit::GenericIf::List const& args);

  // Views of the VLAN mapping directory; an unmapped VLAN reads {1, 0, 0}.
  KeldaCentral::VlanMapping vlanMapping(Bridging::VlanId vlan) const;
  void vlanMappingIs(Bridging::VlanId vlan, KeldaCentral::VlanMapping const& mapping);
  void vlanMappingDel(Bridging::VlanId vlan);
  Qit::U32 vlanMappings() const;
  KeldaCentral::VlanMappingDir::VlanMappingIteratorConst vlanMappingIteratorConst() const;
  void vlanMappingDelAll();

  // Views of the virtual-port list directory.
  KeldaCentral::VirtualPortInfo virtualPortList(KeldaCentral::PortVlanKey const& key) const;
  void virtualPortListIs(KeldaCentral::PortVlanKey const& key, KeldaCentral::VirtualPortInfo const& info);
  // The removed info; the default one (virtual port 65535) with no directory held.
  KeldaCentral::VirtualPortInfo virtualPortListDel(KeldaCentral::PortVlanKey const& key);
  Qit::U32 virtualPortLists() const;
  KeldaCentral::VirtualPortListDir::VirtualPortListIteratorConst virtualPortListIteratorConst() const;
  void virtualPortListDelAll();

  // Views of the VLAN SVP announcement directory; an absent VLAN reads 65535.
  KeldaCentral::VirtualPort vlanSvp(Bridging::VlanId vlan) const;
  void vlanSvpIs(Bridging::VlanId vlan, KeldaCentral::VirtualPort svp);
  void vlanSvpDel(Bridging::VlanId vlan);
  Qit::U32 vlanSvps() const;
  KeldaCentral::VlanSvpDir::VlanSvpIteratorConst vlanSvpIteratorConst() const;
  void vlanSvpDelAll();
};

class VxlanL3Status : public Qit::PtrInterface {
 public:
#define KELDAL2_VXLAN_L3_STATUS_ATTRS(A)                                                             \
  A(SCALAR, vxlanL3StatusEntryDir, VxlanL3StatusEntryDir,                                            \
    ::Qit::Ptr<::KeldaCentral::VxlanL3StatusEntryDir>, )                                             \
  A(INDEXED, vxlanL3StatusEntry, VxlanL3StatusEntry, ::Qit::U16, ::KeldaCentral::VxlanL3StatusEntry) \
  A(OPERATION, vxlanL3StatusEntrys, VxlanL3StatusEntrys)                                             \
  A(SCALAR, vlanSvpDir, VlanSvpDir, ::Qit::Ptr<::KeldaCentral::VlanSvpDir>, )                        \
  A(INDEXED, vlanSvp, VlanSvp, ::Bridging::VlanId, ::KeldaCentral::VirtualPort)                      \
  A(OPERATION, vlanSvps, VlanSvps)
  QIT_DECLARE(VxlanL3Status, Qit::PtrInterface, "KeldaL2::VxlanL3Status", KELDAL2_VXLAN_L3_STATUS_ATTRS)
#undef KELDAL2_VXLAN_L3_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  VxlanL3Status() = default;

  // Views of the status entry directory; an absent VFI reads the all-zero entry.
  KeldaCentral::VxlanL3StatusEntry vxlanL3StatusEntry(Qit::U16 vfi) const;
  void vxlanL3StatusEntryIs(Qit::U16 vfi, KeldaCentral::VxlanL3StatusEntry const& entry);
  void vxlanL3StatusEntryDel(Qit::U16 vfi);
  Qit::U32 vxlanL3StatusEntrys() const;
  KeldaCentral::VxlanL3StatusEntryDir::VxlanL3StatusEntryIteratorConst vxlanL3StatusEntryIteratorConst()
      const;
  void vxlanL3StatusEntryDelAll();

  // Views of the VLAN SVP answer directory; an absent VLAN reads 65535.
  KeldaCentral::VirtualPort vlanSvp(Bridging::VlanId vlan) const;
  void vlanSvpIs(Bridging::VlanId vlan, KeldaCentral::VirtualPort svp);
  void vlanSvpDel(Bridging::VlanId vlan);
  Qit::U32 vlanSvps() const;
  KeldaCentral::VlanSvpDir::VlanSvpIteratorConst vlanSvpIteratorConst() const;
  void vlanSvpDelAll();
};

// A new configuration bundle with no reference set.
Qit::Ptr<VxlanL3Config> vxlanL3ConfigFactory();

// The MAC side's views of the bundles (null for a null bundle).
Qit::Ptr<VxlanL3ConfigIf const> vxlanL3ConfigReader(Qit::Ptr<VxlanL3Config const> const& config);
Qit::Ptr<VxlanL3StatusIf const> vxlanL3StatusReader(Qit::Ptr<VxlanL3Status const> const& status);

}  // namespace KeldaL2
