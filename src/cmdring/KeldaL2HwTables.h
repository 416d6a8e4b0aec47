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
#include <string_view>
#include <vector>

#include "AsicUtils/AsicTypes.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Qit/Types.h"
#include "cmdring/KeldaL2CmdRingTables.h"
#include "cmdring/KeldaL2ShadowShow.h"

namespace KeldaL2 {

// The trace facility of the shadows ("KeldaL2HwTable").
Qit::TraceHandle& hwTableTrace();

// One field of an entry form as its shadow treats it: set by the form's writer (`written`), its place in the
// order of the form's entry check (`checkAt`, from 1; 0: not compared) with the check's failure text,
// read back by the form's read-back (`returned`); `why` says why a field is not compared or not read back.
// A marker that the view sets and the check compares, and a comparison of no field of its own, are rows too.
struct HwTableField {
  char const* field;
  bool written;
  int checkAt;
  char const* text;
  bool returned;
  char const* why;
};

// The fields of an entry form, in the order in which its writer sets them, as the writer, the entry check and
// the read-back run them: "sourceVp", "vfi", "egrVfi", "vlanXlate", "vlanXlateVxlanDip", "egrVlanXlate",
// "egrVlanXlateDvp", "egrVlanXlateVxlanVfi", "egrVlanXlateDvpVfi", "ingVtap", "egrVtap"; none for any other
// name.
std::vector<HwTableField> hwTableFields(std::string_view form);

// What each shadow is, for the command ring and by name: its type name (the table's), the command ring's face
// it implements, the record of its first entry form, whether a read-back asked by name refuses an entry that
// does not hold the form (see `byNameGetParam`), and the name under which its entry check reports a
// difference. The rest of a table (its identity, its chip memory, the field tables of its entry forms) is
// the shadows' own (KeldaL2HwTables.cpp).
#define KELDAL2_HW_TABLE_FORM(Table, Face, Record, byNameNeedsEntry)                           \
  struct Table##Form {                                                                         \
    using Shadow = Face;                                                                       \
    using Param = Record;                                                                      \
    static constexpr char const* typeName = "KeldaL2::" #Table;                                \
    static constexpr bool readByNameNeedsEntry = byNameNeedsEntry;                             \
    static constexpr char const* check =                                                       \
        "void KeldaL2::" #Table "::verifyShadow(uint32_t, const KeldaL2::" #Record "&) const"; \
  };
KELDAL2_HW_TABLE_FORM(SourceVpHwTable, SourceVpShadowTable, SourceVpParam, true)
KELDAL2_HW_TABLE_FORM(VfiHwTable, VfiShadowTable, VfiParam, false)
KELDAL2_HW_TABLE_FORM(EgrVfiHwTable, EgrVfiShadowTable, EgrVfiParam, false)
KELDAL2_HW_TABLE_FORM(IngVlanTagActionProfileHwTable, IvtapShadowTable, IvtapParam, false)
KELDAL2_HW_TABLE_FORM(EgrVlanTagActionProfileHwTable, EvtapShadowTable, EvtapParam, false)
KELDAL2_HW_TABLE_FORM(VlanXlateHwTable, VlanXlateShadowTable, VlanXlateParam, false)
KELDAL2_HW_TABLE_FORM(VlanXlateEccHwTable, VlanXlateShadowTable, VlanXlateParam, false)
KELDAL2_HW_TABLE_FORM(EgrVlanXlateHwTable, EgrVlanXlateShadowTable, EgrVlanXlateParam, false)
#undef KELDAL2_HW_TABLE_FORM

// The shadow of one table. As it stands it is a table of one entry form with one image for all attached
// chips (SOURCE_VP, VFI, EGR_VFI and the two tag-action profile tables); the per-module tables, whose
// entries take several forms, add their forms' operations below.
template <class Form>
class HwTable : public Form::Shadow {
  using Shadow = typename Form::Shadow;

 public:
  using Param = typename Form::Param;
#define KELDAL2_HW_TABLE_ATTRS(A)                                                                        \
  A(NAMED_OP, init, Init, ("dataBuf", "hdrBufV", "phyAddrV", "chipModel"), std::uint8_t*, std::uint8_t*, \
    Qit::U32, Qit::U32)                                                                                  \
  A(NAMED_OP, entryIs, EntryIs, ("entryId", "param"), Qit::U32, Param)                                   \
  A(NAMED_OP, verifyShadow, VerifyShadow, ("entryId", "param"), Qit::U32, Param)                         \
  A(NAMED_OP, hwEntryId, HwEntryId, ("param"), Param)                                                    \
  A(NAMED_OP, updateEntry, UpdateEntry, ("param"), Param)                                                \
  A(NAMED_OP, verify, Verify, ("param"), Param)                                                          \
  A(NAMED_OP, getParam, GetParam, ("entryId"), Qit::U32)                                                 \
  A(NAMED_OP, show, Show, ("socket", "req"), Qit::U32, Qit::Ptr<ShadowShow>)                             \
  A(NAMED_OP, showEntry, ShowEntry, ("socket", "req", "entryId"), Qit::U32, Qit::Ptr<ShadowShow>, Qit::U32)
  QIT_DECLARE(HwTable, Shadow, Form::typeName, KELDAL2_HW_TABLE_ATTRS)
#undef KELDAL2_HW_TABLE_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from a list of one argument, the table's name.
  static Qit::Ptr<HwTable> qitConstruct(Qit::GenericIf::List const& args);
  explicit HwTable(Qit::String8 name);
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
  int updateEntry(Param const& param) override;
  void entryIs(std::uint32_t entryId, Param const& param);
  void verify(Param const& param) const override;
  void verifyShadow(std::uint32_t entryId, Param const& param) const;
  Param getParam(std::uint32_t entryId) const override;
  // A read-back of a written entry: one never written (without the entry's marker bits) is a broken
  // invariant here, and the range error by name, where the id comes from outside.
  Param byNameGetParam(std::uint32_t entryId) const requires(Form::readByNameNeedsEntry);
  // The debug display (descriptor, request[, entry index]): only reads the shadow; the tag-action profile
  // tables show nothing.
  void show(Qit::U32, Qit::Ptr<ShadowShow> const&) const {}
  void showEntry(Qit::U32, Qit::Ptr<ShadowShow> const&, Qit::U32) const {}
};

template <>
void HwTable<SourceVpHwTableForm>::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const;
template <>
void HwTable<SourceVpHwTableForm>::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req,
                                             Qit::U32 entryId) const;
template <>
void HwTable<VfiHwTableForm>::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const;
template <>
void HwTable<VfiHwTableForm>::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 entryId) const;
template <>
void HwTable<EgrVfiHwTableForm>::show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const;
template <>
void HwTable<EgrVfiHwTableForm>::showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req,
                                           Qit::U32 entryId) const;

// VLAN_XLATE: one image per module, the port-and-VLAN form and the VXLAN destination-IP form.
template <>
class HwTable<VlanXlateHwTableForm> : public VlanXlateShadowTable {
 public:
#define KELDAL2_VLAN_XLATE_HW_TABLE_ATTRS(A)                                                             \
  A(NAMED_OP, init, Init, ("dataBuf", "hdrBufV", "phyAddrV", "chipModel"), std::uint8_t*, std::uint8_t*, \
    Qit::U32, Qit::U32)                                                                                  \
  A(NAMED_OP, entryIs, EntryIs, ("entryId", "param"), Qit::U32, VlanXlateParam)                          \
  A(NAMED_OP, vxlanDipEntryIs, VxlanDipEntryIs, ("entryId", "param"), Qit::U32, VlanXlateVxlanDipParam)  \
  A(NAMED_OP, verifyShadow, VerifyShadow, ("entryId", "param"), Qit::U32, VlanXlateParam)                \
  A(NAMED_OP, verifyVxlanDipShadow, VerifyVxlanDipShadow, ("entryId", "param"), Qit::U32,                \
    VlanXlateVxlanDipParam)                                                                              \
  A(NAMED_OP, hwEntryId, HwEntryId, ("param"), VlanXlateParamBase)                                       \
  A(NAMED_OP, updateEntry, UpdateEntry, ("param"), VlanXlateParam)                                       \
  A(NAMED_OP, updateVxlanDipEntry, UpdateVxlanDipEntry, ("param"), VlanXlateVxlanDipParam)               \
  A(NAMED_OP, verify, Verify, ("param"), VlanXlateParam)                                                 \
  A(NAMED_OP, verifyVxlanDip, VerifyVxlanDip, ("param"), VlanXlateVxlanDipParam)                         \
  A(NAMED_OP, getParam, GetParam, ("entryId"), Qit::U32)                                                 \
  A(NAMED_OP, getVxlanDipParam, GetVxlanDipParam, ("entryId"), Qit::U32)                                 \
  A(NAMED_OP, vlanXlateEntryType, VlanXlateEntryType, ("entryId"), Qit::U32)                             \
  A(OPERATION, cmdsTypeVxlanDipIs, CmdsTypeVxlanDipIs, KeldaCentral::CmdsType)                           \
  A(NAMED_OP, show, Show, ("socket", "req"), Qit::U32, Qit::Ptr<ShadowShow>)                             \
  A(NAMED_OP, showEntry, ShowEntry, ("socket", "req", "entryId"), Qit::U32, Qit::Ptr<ShadowShow>, Qit::U32)
  QIT_DECLARE(HwTable, VlanXlateShadowTable, VlanXlateHwTableForm::typeName,
              KELDAL2_VLAN_XLATE_HW_TABLE_ATTRS)
#undef KELDAL2_VLAN_XLATE_HW_TABLE_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from a list of one argument, the table's name.
  static Qit::Ptr<HwTable> qitConstruct(Qit::GenericIf::List const& args);
  explicit HwTable(Qit::String8 name);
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

  // The debug display (descriptor, request[, entry index]): only reads the shadow.
  void show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const override;
  void showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 entryId) const;

 protected:
  bool bind(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV, std::uint32_t chipModel,
            bool ecc);

 private:
  KeldaCentral::CmdsType cmdsTypeVxlanDip_ = KeldaCentral::CmdsType(47);
};

// A second VLAN_XLATE image, bound to the ECC view's address (chip model 5 only); only ever downloaded.
template <>
class HwTable<VlanXlateEccHwTableForm> : public HwTable<VlanXlateHwTableForm> {
 public:
  QIT_DECLARE(HwTable, HwTable<VlanXlateHwTableForm>, VlanXlateEccHwTableForm::typeName, QIT_NO_ATTRS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<HwTable> qitConstruct(Qit::GenericIf::List const& args);
  using HwTable<VlanXlateHwTableForm>::HwTable;
  void init(std::uint8_t* dataBuf, std::uint8_t* hdrBufV, std::uint32_t phyAddrV,
            std::uint32_t chipModel) override;
};

// EGR_VLAN_XLATE: one image per module, four entry forms told apart by their hardware entry type.
template <>
class HwTable<EgrVlanXlateHwTableForm> : public EgrVlanXlateShadowTable {
 public:
#define KELDAL2_EGR_VLAN_XLATE_HW_TABLE_ATTRS(A)                                                           \
  A(NAMED_OP, init, Init, ("dataBuf", "hdrBufV", "phyAddrV", "chipModel"), std::uint8_t*, std::uint8_t*,   \
    Qit::U32, Qit::U32)                                                                                    \
  A(NAMED_OP, entryIs, EntryIs, ("entryId", "param"), Qit::U32, EgrVlanXlateParam)                         \
  A(NAMED_OP, vxlanDvpEntryIs, VxlanDvpEntryIs, ("entryId", "param"), Qit::U32, EgrVlanXlateDvpParam)      \
  A(NAMED_OP, vxlanVfiEntryIs, VxlanVfiEntryIs, ("entryId", "param"), Qit::U32, EgrVlanXlateVxlanVfiParam) \
  A(NAMED_OP, egrVlanXlateDvpVfiEntryIs, EgrVlanXlateDvpVfiEntryIs, ("entryId", "param"), Qit::U32,        \
    EgrVlanXlateDvpVfiParam)                                                                               \
  A(NAMED_OP, verifyShadow, VerifyShadow, ("entryId", "param"), Qit::U32, EgrVlanXlateParam)               \
  A(NAMED_OP, verifyVxlanDvpShadow, VerifyVxlanDvpShadow, ("entryId", "param"), Qit::U32,                  \
    EgrVlanXlateDvpParam)                                                                                  \
  A(NAMED_OP, verifyVxlanVfiShadow, VerifyVxlanVfiShadow, ("entryId", "param"), Qit::U32,                  \
    EgrVlanXlateVxlanVfiParam)                                                                             \
  A(NAMED_OP, verifyEgrVlanXlateDvpVfiShadow, VerifyEgrVlanXlateDvpVfiShadow, ("entryId", "param"),        \
    Qit::U32, EgrVlanXlateDvpVfiParam)                                                                     \
  A(NAMED_OP, hwEntryId, HwEntryId, ("param"), EgrVlanXlateParamBase)                                      \
  A(NAMED_OP, updateEntry, UpdateEntry, ("param"), EgrVlanXlateParam)                                      \
  A(NAMED_OP, updateVxlanDvpEntry, UpdateVxlanDvpEntry, ("param"), EgrVlanXlateDvpParam)                   \
  A(NAMED_OP, updateVxlanVfiEntry, UpdateVxlanVfiEntry, ("param"), EgrVlanXlateVxlanVfiParam)              \
  A(NAMED_OP, updateEgrVlanXlateDvpVfiEntry, UpdateEgrVlanXlateDvpVfiEntry, ("param"),                     \
    EgrVlanXlateDvpVfiParam)                                                                               \
  A(NAMED_OP, verify, Verify, ("param"), EgrVlanXlateParam)                                                \
  A(NAMED_OP, verifyVxlanDvp, VerifyVxlanDvp, ("param"), EgrVlanXlateDvpParam)                             \
  A(NAMED_OP, verifyVxlanVfi, VerifyVxlanVfi, ("param"), EgrVlanXlateVxlanVfiParam)                        \
  A(NAMED_OP, verifyEgrVlanXlateDvpVfi, VerifyEgrVlanXlateDvpVfi, ("param"), EgrVlanXlateDvpVfiParam)      \
  A(NAMED_OP, getParam, GetParam, ("entryId"), Qit::U32)                                                   \
  A(NAMED_OP, getVxlanDvpParam, GetVxlanDvpParam, ("entryId"), Qit::U32)                                   \
  A(NAMED_OP, getVxlanVfiParam, GetVxlanVfiParam, ("entryId"), Qit::U32)                                   \
  A(NAMED_OP, getEgrVlanXlateDvpVfiParam, GetEgrVlanXlateDvpVfiParam, ("entryId"), Qit::U32)               \
  A(NAMED_OP, isEntryEgrVlanXlateVfi, IsEntryEgrVlanXlateVfi, ("entryId"), Qit::U32)                       \
  A(OPERATION, cmdsTypeVxlanDvpIs, CmdsTypeVxlanDvpIs, KeldaCentral::CmdsType)                             \
  A(OPERATION, cmdsTypeVxlanVfiIs, CmdsTypeVxlanVfiIs, KeldaCentral::CmdsType)                             \
  A(OPERATION, cmdsTypeEgrVlanXlateDvpVfiIs, CmdsTypeEgrVlanXlateDvpVfiIs, KeldaCentral::CmdsType)         \
  A(NAMED_OP, show, Show, ("socket", "req"), Qit::U32, Qit::Ptr<ShadowShow>)                               \
  A(NAMED_OP, showEntry, ShowEntry, ("socket", "req", "entryId"), Qit::U32, Qit::Ptr<ShadowShow>, Qit::U32)
  QIT_DECLARE(HwTable, EgrVlanXlateShadowTable, EgrVlanXlateHwTableForm::typeName,
              KELDAL2_EGR_VLAN_XLATE_HW_TABLE_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_HW_TABLE_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from a list of one argument, the table's name.
  static Qit::Ptr<HwTable> qitConstruct(Qit::GenericIf::List const& args);
  explicit HwTable(Qit::String8 name);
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
  // The forms' read-backs need a written entry of the form: one that is not (without its marker bits) is a
  // broken invariant here, and the range error by name (the byName... members), where the id comes from
  // outside.
  EgrVlanXlateDvpParam getVxlanDvpParam(std::uint32_t entryId) const;
  EgrVlanXlateVxlanVfiParam getVxlanVfiParam(std::uint32_t entryId) const;
  EgrVlanXlateDvpVfiParam getEgrVlanXlateDvpVfiParam(std::uint32_t entryId) const;
  EgrVlanXlateDvpParam byNameGetVxlanDvpParam(std::uint32_t entryId) const;
  EgrVlanXlateVxlanVfiParam byNameGetVxlanVfiParam(std::uint32_t entryId) const;
  EgrVlanXlateDvpVfiParam byNameGetEgrVlanXlateDvpVfiParam(std::uint32_t entryId) const;
  // Whether the entry holds a DVP+VFI form (hardware entry type 12); only reads.
  bool isEntryEgrVlanXlateVfi(std::uint32_t entryId) const;

  // The debug display (descriptor, request[, entry index]): only reads the shadow.
  void show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req) const override;
  void showEntry(Qit::U32 fd, Qit::Ptr<ShadowShow> const& req, Qit::U32 entryId) const;

 private:
  KeldaCentral::CmdsType cmdsTypeVxlanDvp_ = KeldaCentral::CmdsType(49);
  KeldaCentral::CmdsType cmdsTypeVxlanVfi_ = KeldaCentral::CmdsType(51);
  KeldaCentral::CmdsType cmdsTypeEgrVlanXlateDvpVfi_ = KeldaCentral::CmdsType(50);
};

// The eight shadows by their names; the tables of one entry form are built once, with their type records,
// in the shadows' source.
#define KELDAL2_HW_TABLES_OF_ONE_FORM(X) \
  X(SourceVpHwTable)                     \
  X(VfiHwTable) X(EgrVfiHwTable) X(IngVlanTagActionProfileHwTable) X(EgrVlanTagActionProfileHwTable)
#define KELDAL2_HW_TABLE_OF_ONE_FORM(Table) \
  using Table = HwTable<Table##Form>;       \
  template <>                               \
  Qit::QitType const& Table::_fwkType();    \
  extern template class HwTable<Table##Form>;
KELDAL2_HW_TABLES_OF_ONE_FORM(KELDAL2_HW_TABLE_OF_ONE_FORM)
#undef KELDAL2_HW_TABLE_OF_ONE_FORM
using VlanXlateHwTable = HwTable<VlanXlateHwTableForm>;
using VlanXlateEccHwTable = HwTable<VlanXlateEccHwTableForm>;
using EgrVlanXlateHwTable = HwTable<EgrVlanXlateHwTableForm>;

Qit::Ptr<VlanXlateShadowTable> vlanXlateHwTableFactory(Qit::String8 const& name);
Qit::Ptr<VlanXlateShadowTable> vlanXlateEccHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EgrVlanXlateShadowTable> egrVlanXlateHwTableFactory(Qit::String8 const& name);
Qit::Ptr<IvtapShadowTable> ingVlanTagActionProfileHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EvtapShadowTable> egrVlanTagActionProfileHwTableFactory(Qit::String8 const& name);
Qit::Ptr<SourceVpShadowTable> sourceVpHwTableFactory(Qit::String8 const& name);
Qit::Ptr<VfiShadowTable> vfiHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EgrVfiShadowTable> egrVfiHwTableFactory(Qit::String8 const& name);

}  // namespace KeldaL2
