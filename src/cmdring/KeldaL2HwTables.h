// The hardware table shadows: the images of the chip tables that the command-ring coprocessor writes.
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

Qit::Ptr<SourceVpShadowTable> sourceVpHwTableFactory(Qit::String8 const& name);
Qit::Ptr<VfiShadowTable> vfiHwTableFactory(Qit::String8 const& name);
Qit::Ptr<EgrVfiShadowTable> egrVfiHwTableFactory(Qit::String8 const& name);

}  // namespace KeldaL2
