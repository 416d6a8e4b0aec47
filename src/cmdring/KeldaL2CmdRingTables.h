// The shadow tables of the command-ring table programming, as the command ring uses them.
//
// Each programmed table is a shadow in the command ring's DMA blocks (the central chip library's table
// bases keep the entry headers, pending marks and downloads). The command ring creates the tables through
// their factories, binds them to their regions (`init`), writes records into them before it sends the
// entries (`updateEntry` and the per-view forms), and asks them to check an entry against a record
// (`verify`, a broken invariant on the first difference). These classes are what it needs of the tables;
// the hardware table shadows implement them (one class per table) and are the default factories; a
// different set can be installed with cmdRingShadowTableFactoriesIs before a command-ring manager is made.
//
//   SourceVpShadowTable, VfiShadowTable, EgrVfiShadowTable,    one image for all attached chips
//   IvtapShadowTable, EvtapShadowTable
//   VlanXlateShadowTable (and its ECC view), EgrVlanXlateShadowTable   one image per module
//
// An entry's index in the shadow and in the write is the record's `entryId` (`hwEntryId`).
#pragma once

#include <cstdint>

#include "KeldaCentral/CmdsType.h"
#include "KeldaCentral/HwTableBase.h"
#include "Qit/Ptr.h"
#include "Qit/Types.h"
#include "vlanxlate/KeldaL2EgrVlanXlateParams.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"
#include "vxlan/KeldaL2VfiParams.h"

namespace KeldaL2 {

class ShadowShow;

template <class Param>
class MultiChipShadowTable : public KeldaCentral::HwTableBaseMultiChip {
 public:
  // Binds the table to its regions: the table region at `buf` (its 16-byte header first), the entry
  // headers at `hdrBuf`, entry 0 at bus address `phys`, the geometry of the chip model.
  virtual void init(std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel) = 0;
  std::uint32_t hwEntryId(Param const& param) const { return param.entryId(); }
  // Writes the record into its entry (cleared first; left clear for a deletion) and the entry's state,
  // pending on the attached chips of the moment.
  virtual int updateEntry(Param const& param) = 0;
  virtual void verify(Param const& param) const = 0;
  // The record an entry holds, read back (after a restart, to trace what is withdrawn).
  virtual Param getParam(std::uint32_t entryId) const = 0;

 protected:
  explicit MultiChipShadowTable(Qit::String8 name) : HwTableBaseMultiChip(std::move(name)) {}
};

using SourceVpShadowTable = MultiChipShadowTable<SourceVpParam>;
using VfiShadowTable = MultiChipShadowTable<VfiParam>;
using EgrVfiShadowTable = MultiChipShadowTable<EgrVfiParam>;
using IvtapShadowTable = MultiChipShadowTable<IvtapParam>;
using EvtapShadowTable = MultiChipShadowTable<EvtapParam>;

class VlanXlateShadowTable : public KeldaCentral::HwTableBaseSingleChip {
 public:
  virtual void init(std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel) = 0;
  std::uint32_t hwEntryId(VlanXlateParamBase const& param) const { return param.entryId(); }
  virtual int updateEntry(VlanXlateParam const& param) = 0;
  virtual int updateVxlanDipEntry(VlanXlateVxlanDipParam const& param) = 0;
  virtual void verify(VlanXlateParam const& param) const = 0;
  virtual void verifyVxlanDip(VlanXlateVxlanDipParam const& param) const = 0;
  // The command type of a VXLAN destination-IP entry write (47).
  virtual KeldaCentral::CmdsType cmdsTypeVxlanDip() const = 0;
  // The debug display of the table ("ShadowShow"): what `request` selects, written to `fd`; only reads.
  virtual void show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& request) const = 0;

 protected:
  explicit VlanXlateShadowTable(Qit::String8 name) : HwTableBaseSingleChip(std::move(name)) {}
};

class EgrVlanXlateShadowTable : public KeldaCentral::HwTableBaseSingleChip {
 public:
  virtual void init(std::uint8_t* buf, std::uint8_t* hdrBuf, std::uint32_t phys, std::uint32_t chipModel) = 0;
  std::uint32_t hwEntryId(EgrVlanXlateParamBase const& param) const { return param.entryId(); }
  virtual int updateEntry(EgrVlanXlateParam const& param) = 0;
  virtual int updateVxlanDvpEntry(EgrVlanXlateDvpParam const& param) = 0;
  virtual int updateVxlanVfiEntry(EgrVlanXlateVxlanVfiParam const& param) = 0;
  virtual int updateEgrVlanXlateDvpVfiEntry(EgrVlanXlateDvpVfiParam const& param) = 0;
  virtual void verify(EgrVlanXlateParam const& param) const = 0;
  virtual void verifyVxlanDvp(EgrVlanXlateDvpParam const& param) const = 0;
  virtual void verifyVxlanVfi(EgrVlanXlateVxlanVfiParam const& param) const = 0;
  virtual void verifyEgrVlanXlateDvpVfi(EgrVlanXlateDvpVfiParam const& param) const = 0;
  // The command types of the other three forms (49, 51, 50).
  virtual KeldaCentral::CmdsType cmdsTypeVxlanDvp() const = 0;
  virtual KeldaCentral::CmdsType cmdsTypeVxlanVfi() const = 0;
  virtual KeldaCentral::CmdsType cmdsTypeEgrVlanXlateDvpVfi() const = 0;
  // The debug display of the table ("ShadowShow"): what `request` selects, written to `fd`; only reads.
  virtual void show(Qit::U32 fd, Qit::Ptr<ShadowShow> const& request) const = 0;

 protected:
  explicit EgrVlanXlateShadowTable(Qit::String8 name) : HwTableBaseSingleChip(std::move(name)) {}
};

// The factories of the eight tables, each taking the table's name.
struct CmdRingShadowTableFactories {
  Qit::Ptr<SourceVpShadowTable> (*sourceVp)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<VfiShadowTable> (*vfi)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<EgrVfiShadowTable> (*egrVfi)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<VlanXlateShadowTable> (*vlanXlate)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<VlanXlateShadowTable> (*vlanXlateEcc)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<EgrVlanXlateShadowTable> (*egrVlanXlate)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<IvtapShadowTable> (*ivtap)(Qit::String8 const& name) = nullptr;
  Qit::Ptr<EvtapShadowTable> (*evtap)(Qit::String8 const& name) = nullptr;
  bool complete() const {
    return sourceVp && vfi && egrVfi && vlanXlate && vlanXlateEcc && egrVlanXlate && ivtap && evtap;
  }
};

CmdRingShadowTableFactories const& cmdRingShadowTableFactories();
void cmdRingShadowTableFactoriesIs(CmdRingShadowTableFactories const& factories);

}  // namespace KeldaL2
