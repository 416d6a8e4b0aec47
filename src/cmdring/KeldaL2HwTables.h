// The hardware table shadows: the images of the chip tables that the command-ring coprocessor writes.
//
// SOURCE_VP, VFI, EGR_VFI and the two VLAN tag-action profile tables keep one image for all attached
// chips; VLAN_XLATE (with its ECC view) and EGR_VLAN_XLATE keep one image per chip module, several entry
// forms sharing a table, told apart by the entry's key type (ingress) or hardware entry type (egress).
//
// Role on the road: the command-ring table programming creates one shadow per programmed table through
// its factory, binds it to its regions of the command ring's DMA blocks (`init`), and calls the update
// operations with the managers' parameter records before it posts the entry to the chips. A shadow turns a
// record into the exact entry bits through the table's entry view (a new view over a zeroed entry), hands
// the entry to its central table base (entry header, valid and pending bookkeeping), checks an entry
// against a record (`verify`: the first difference is a broken invariant) and reads an entry back
// (`getParam`).
// Owns: nothing but its identity and bound attributes; the DMA memory is the command ring's, and the
// base keeps the per-entry state.
// Invariants: every write rewrites one whole entry in place (cleared first, left all zero for a
// deletion); an entry id is bounded by `maxEntries` in the base's `entry`/`entryHdr`.
#pragma once

#include <cstdint>

#include "AsicUtils/AsicTypes.h"
#include "Qit/Ptr.h"
#include "Qit/Trace.h"
#include "Qit/Types.h"
#include "cmdring/KeldaL2CmdRingTables.h"

namespace KeldaL2 {

// The trace facility of the shadows ("KeldaL2HwTable").
Qit::TraceHandle& hwTableTrace();

// SOURCE_VP: one image for all attached chips.
class SourceVpHwTable : public SourceVpShadowTable {
 public:
  explicit SourceVpHwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  int updateEntry(SourceVpParam const& param) override;
  void entryIs(std::uint32_t entryId, SourceVpParam const& param);
  void verify(SourceVpParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, SourceVpParam const& param) const;
  SourceVpParam getParam(std::uint32_t entryId) const;
};

// VFI: one image for all attached chips.
class VfiHwTable : public VfiShadowTable {
 public:
  explicit VfiHwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  int updateEntry(VfiParam const& param) override;
  void entryIs(std::uint32_t entryId, VfiParam const& param);
  void verify(VfiParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, VfiParam const& param) const;
  VfiParam getParam(std::uint32_t entryId) const;
};

// EGR_VFI: one image for all attached chips.
class EgrVfiHwTable : public EgrVfiShadowTable {
 public:
  explicit EgrVfiHwTable(Qit::String8 name);
  // The fourth argument is the chip model.
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t maxEntriesV) override;
  int updateEntry(EgrVfiParam const& param) override;
  void entryIs(std::uint32_t entryId, EgrVfiParam const& param);
  void verify(EgrVfiParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, EgrVfiParam const& param) const;
  EgrVfiParam getParam(std::uint32_t entryId) const;
};

class VlanXlateHwTable : public VlanXlateShadowTable {
 public:
  explicit VlanXlateHwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  KeldaCentral::CmdsType cmdsTypeVxlanDip() const override { return cmdsTypeVxlanDip_; }
  virtual void cmdsTypeVxlanDipIs(KeldaCentral::CmdsType v) { cmdsTypeVxlanDip_ = v; }

  int updateEntry(VlanXlateParam const& param) override;
  int updateVxlanDipEntry(VlanXlateVxlanDipParam const& param) override;
  void entryIs(std::uint32_t entryId, VlanXlateParam const& param);
  void vxlanDipEntryIs(std::uint32_t entryId, VlanXlateVxlanDipParam const& param);
  // The form an entry holds, from its key type; only reads.
  VlanXlateEntryType vlanXlateEntryType(std::uint32_t entryId) const;
  void verify(VlanXlateParam const& param) const override;
  void verifyVxlanDip(VlanXlateVxlanDipParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, VlanXlateParam const& param) const;
  void verifyVxlanDipShadow(std::uint32_t entryId, VlanXlateVxlanDipParam const& param) const;
  // Read-backs; an entry of another form (or none) gives the fields it happens to hold, never a failure.
  VlanXlateParam getParam(std::uint32_t entryId) const;
  VlanXlateVxlanDipParam getVxlanDipParam(std::uint32_t entryId) const;

 protected:
  bool bind(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV, std::uint32_t chipModel,
            bool ecc);

 private:
  KeldaCentral::CmdsType cmdsTypeVxlanDip_ = KeldaCentral::CmdsType(47);
};

// A second VLAN_XLATE image, bound to the ECC view's address (chip model 5 only); only ever downloaded.
class VlanXlateEccHwTable : public VlanXlateHwTable {
 public:
  using VlanXlateHwTable::VlanXlateHwTable;
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
};

class EgrVlanXlateHwTable : public EgrVlanXlateShadowTable {
 public:
  explicit EgrVlanXlateHwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  KeldaCentral::CmdsType cmdsTypeVxlanDvp() const override { return cmdsTypeVxlanDvp_; }
  void cmdsTypeVxlanDvpIs(KeldaCentral::CmdsType v) { cmdsTypeVxlanDvp_ = v; }
  KeldaCentral::CmdsType cmdsTypeVxlanVfi() const override { return cmdsTypeVxlanVfi_; }
  void cmdsTypeVxlanVfiIs(KeldaCentral::CmdsType v) { cmdsTypeVxlanVfi_ = v; }
  KeldaCentral::CmdsType cmdsTypeEgrVlanXlateDvpVfi() const override { return cmdsTypeEgrVlanXlateDvpVfi_; }
  void cmdsTypeEgrVlanXlateDvpVfiIs(KeldaCentral::CmdsType v) { cmdsTypeEgrVlanXlateDvpVfi_ = v; }

  int updateEntry(EgrVlanXlateParam const& param) override;
  int updateVxlanDvpEntry(EgrVlanXlateDvpParam const& param) override;
  int updateVxlanVfiEntry(EgrVlanXlateVxlanVfiParam const& param) override;
  int updateEgrVlanXlateDvpVfiEntry(EgrVlanXlateDvpVfiParam const& param) override;
  void entryIs(std::uint32_t entryId, EgrVlanXlateParam const& param);
  void vxlanDvpEntryIs(std::uint32_t entryId, EgrVlanXlateDvpParam const& param);
  void vxlanVfiEntryIs(std::uint32_t entryId, EgrVlanXlateVxlanVfiParam const& param);
  void egrVlanXlateDvpVfiEntryIs(std::uint32_t entryId, EgrVlanXlateDvpVfiParam const& param);

  void verify(EgrVlanXlateParam const& param) const override;
  void verifyVxlanDvp(EgrVlanXlateDvpParam const& param) const override;
  void verifyVxlanVfi(EgrVlanXlateVxlanVfiParam const& param) const override;
  void verifyEgrVlanXlateDvpVfi(EgrVlanXlateDvpVfiParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, EgrVlanXlateParam const& param) const;
  void verifyVxlanDvpShadow(std::uint32_t entryId, EgrVlanXlateDvpParam const& param) const;
  void verifyVxlanVfiShadow(std::uint32_t entryId, EgrVlanXlateVxlanVfiParam const& param) const;
  void verifyEgrVlanXlateDvpVfiShadow(std::uint32_t entryId, EgrVlanXlateDvpVfiParam const& param) const;

  // The identity of the entry and the record's defaults, whatever the entry holds.
  EgrVlanXlateParam getParam(std::uint32_t entryId) const;
  EgrVlanXlateDvpParam getVxlanDvpParam(std::uint32_t entryId) const;
  EgrVlanXlateVxlanVfiParam getVxlanVfiParam(std::uint32_t entryId) const;
  EgrVlanXlateDvpVfiParam getEgrVlanXlateDvpVfiParam(std::uint32_t entryId) const;
  // Whether the entry holds a DVP+VFI form (hardware entry type 12); only reads.
  bool isEntryEgrVlanXlateVfi(std::uint32_t entryId) const;

 private:
  KeldaCentral::CmdsType cmdsTypeVxlanDvp_ = KeldaCentral::CmdsType(49);
  KeldaCentral::CmdsType cmdsTypeVxlanVfi_ = KeldaCentral::CmdsType(51);
  KeldaCentral::CmdsType cmdsTypeEgrVlanXlateDvpVfi_ = KeldaCentral::CmdsType(50);
};

Qit::Ptr<VlanXlateShadowTable> vlanXlateHwTableFactory(Qit::String8 const& name);
Qit::Ptr<VlanXlateShadowTable> vlanXlateEccHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EgrVlanXlateShadowTable> egrVlanXlateHwTableFactory(Qit::String8 const& name);

// The ingress VLAN tag-action profiles: one image for all attached chips.
class IngVlanTagActionProfileHwTable : public IvtapShadowTable {
 public:
  explicit IngVlanTagActionProfileHwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  int updateEntry(IvtapParam const& param) override;
  void entryIs(std::uint32_t entryId, IvtapParam const& param);
  void verify(IvtapParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, IvtapParam const& param) const;
  IvtapParam getParam(std::uint32_t entryId) const;
};

// The egress VLAN tag-action profiles: one image for all attached chips.
class EgrVlanTagActionProfileHwTable : public EvtapShadowTable {
 public:
  explicit EgrVlanTagActionProfileHwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  int updateEntry(EvtapParam const& param) override;
  void entryIs(std::uint32_t entryId, EvtapParam const& param);
  void verify(EvtapParam const& param) const override;
  void verifyShadow(std::uint32_t entryId, EvtapParam const& param) const;
  EvtapParam getParam(std::uint32_t entryId) const;
};

Qit::Ptr<IvtapShadowTable> ingVlanTagActionProfileHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EvtapShadowTable> egrVlanTagActionProfileHwTableFactory(Qit::String8 const& name);

Qit::Ptr<SourceVpShadowTable> sourceVpHwTableFactory(Qit::String8 const& name);
Qit::Ptr<VfiShadowTable> vfiHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EgrVfiShadowTable> egrVfiHwTableFactory(Qit::String8 const& name);

}  // namespace KeldaL2
