// The L2 entry encoder and decoder: between the software description of one MAC table entry and the image
// of one entry of a chip's L2 table.
//
//   populateL2Entry   writes the key (VLAN, or VFI with key type 3 on VFI-forwarding chips and for VXLAN
//                     entries) and the destination of one entry image: a port of a module, a trunk, an L2
//                     multicast group, a drop, or a virtual port; then the static bit of a configured entry
//                     type and the class id. Every other bit of the image stays as the caller left it (the
//                     S-channel packer's header fields, the programmer's local-SA bit after it).
//   populateInsertEntry  the whole entry of an insert in one pass: populateL2Entry of the command's fields,
//                     then the bits of the programming module (L2EntryOwnBits) in the same view, or false
//                     (nothing written) where the two steps would trace or check otherwise.
//   populateL2Key     writes only the key, as populateL2Entry writes it, and no trace (false, nothing
//                     written, while the entry views trace or where the full pack would stop the agent):
//                     the look-ahead hint of an insert or delete, which the chip hashes to find its bucket.
//   populateMacEntry  reads one entry image back (an entry an insert replaced, an entry the table reader
//                     read from a chip) into a MacEntry, mapping its chip port, trunk or virtual port back
//                     to an interface through the common chip data and the VXLAN state.
//
// Both work through the L2 entry view of the chip type of `chipModel`, variant = the low 8 bits of
// `version` (the catalogue record's layout variant of the memory addressed). They keep no state beyond the
// trace facility "KeldaL2xConversion" and one counter.
//
// A chip entry is outside input: the decoder never stops the agent on what the image holds. An image whose
// double-wide halves disagree (valid, key type or static bit), whose VFI key differs from its VLAN bits, or
// whose port entry names a module above 64 is traced at level 0, counted (`undecodableL2Entries`) and
// decoded to the empty entry, as is one whose destination nothing maps.
#pragma once

#include <array>
#include <cstdint>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "Qit/Ptr.h"
#include "Qit/Trace.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "types/KeldaL2L2EntryFields.h"
#include "types/KeldaL2MacEntry.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace KeldaL2 {

class VxlanL2StateIf;

// The "KeldaL2xConversion" trace facility.
Qit::TraceHandle& xConversionTrace();

// The interface the decoder gives a virtual port that stands for a remote tunnel endpoint.
inline constexpr char const* vxlanTunnelIntf = "Vxlan1";

void populateL2Entry(int chipModel, int version, void* entry, int length, L2EntryFields const& fields);
// The same with the entry's values in order: one call onto the record.
inline void populateL2Entry(int chipModel, int version, void* entry, int length, Nexo::EthAddr mac,
                            std::uint32_t vlanId, Bridging::EntryType entryType, std::int64_t mcId,
                            std::uint32_t classId, PortType portType, KeldaCentral::KeldaPortId sp,
                            KeldaCentral::KeldaLag lag, VxlanInfo vxlInfo) {
  populateL2Entry(chipModel, version, entry, length,
                  L2EntryFields{mac, vlanId, entryType, mcId, classId, portType, sp, lag, vxlInfo});
}

// The whole entry of an insert in one pass: populateL2Entry of `fields`, then the own bits, in one view of
// the image. False, nothing written, where that one pass would differ from the two steps in what it traces
// or how it checks (the encoder's or the views' trace on, a layout column that depends on the variant, an
// image shorter than the words of its layout): the caller then writes the two steps itself.
bool populateInsertEntry(int chipModel, int version, void* entry, int length, L2EntryFields const& fields,
                         L2EntryOwnBits own);

// Whether populateInsertEntry, populateL2Entry and the own bits of `fields` (an entry not of the VXLAN form,
// without a trunk destination) write into chipModel's L2 entry only fields its layout has, each value within
// its field's width, so that none of their checks can stop the agent. Where the layout column depends on the
// variant, the narrowest of the chip type's columns is asked. False for any other entry and an unknown model.
bool entryFieldsFit(int chipModel, L2EntryFields const& fields);

// What an insert's request holds before its entry, as the S-channel packer writes it for one chip, memory
// and header version: the header and address words, and the key type of a new entry.
struct L2RequestHead {
  std::uint32_t words[2] = {};
  std::uint8_t keyType = 0;
};
// The whole request of an insert in one pass: `head`, then an entry image of `entryBytes` bytes as the
// packer lays a new one out (zeros, valid, key type, confirmed, wide bits) and populateInsertEntry then
// writes `fields` and `own` into it. False, nothing written, where populateInsertEntry would write nothing,
// for the VXLAN form and a trunk destination, and where entryFieldsFit of the layout's column says no.
bool populateInsertRequest(int chipModel, int version, std::uint8_t* buf, int entryBytes,
                           L2RequestHead const& head, L2EntryFields const& fields, L2EntryOwnBits own);

// The entry type as a chip entry holds it: the static bit, which the encoder sets for a configured type and
// the decoder reads back as configuredStaticMac, and learnedDynamicMac without it. What a software entry
// should read back as once written, so that a software entry and a decoded chip entry compare.
constexpr Bridging::EntryType chipEntryType(Bridging::EntryType entryType) {
  return Bridging::isEntryTypeConfigured(entryType) ? Bridging::configuredStaticMac
                                                    : Bridging::learnedDynamicMac;
}

// An entry of the VXLAN form (a virtual port, or a remote entry type): VFI key, virtual port destination.
[[gnu::always_inline]] inline bool isL2VxlanForm(Bridging::EntryType entryType, VxlanInfo const& vxlInfo) {
  return !(vxlInfo == VxlanInfo()) || Bridging::isEntryTypeRemote(entryType);
}

// The one-pass request packs of one chip model, entered without populateInsertRequest's tests of the
// model: its layout column's pack of an insert's entry (fields and own bits), the same pack of a delete's
// (the key, with the fixed "none" destination, no own bits), both null where the model has no row or its
// column depends on the variant, and the fewest entry bytes they take (the column's whole words).
struct L2RequestRoute {
  using Insert = bool (*)(std::uint32_t model, int version, std::uint8_t* buf, std::uint16_t entryBytes,
                          L2RequestHead const& head, L2EntryFields const& fields, L2EntryOwnBits own);
  using Delete = bool (*)(std::uint32_t model, int version, std::uint8_t* buf, std::uint16_t entryBytes,
                          L2RequestHead const& head, Nexo::EthAddr const& mac, std::uint32_t vlanId,
                          Bridging::EntryType entryType);
  Insert insert = nullptr;
  Delete del = nullptr;
  std::uint8_t minBytes = 0xff;
};
inline constexpr std::uint32_t l2RequestRouteSlots = KeldaCentral::kChipModelSlots;
extern std::array<L2RequestRoute, l2RequestRouteSlots> const l2RequestRoutes;

// populateInsertRequest where the caller found no trace of the process on (Qit::TraceHandle::anyFormats()
// read 0) and an entry neither of the VXLAN form nor with a trunk destination: the same bytes and answer.
[[gnu::always_inline]] inline bool populateInsertRequestUntraced(std::uint32_t chipModel, int version,
                                                                 std::uint8_t* buf, std::uint32_t entryBytes,
                                                                 L2RequestHead const& head,
                                                                 L2EntryFields const& fields,
                                                                 L2EntryOwnBits own) {
  if (chipModel >= l2RequestRouteSlots) return false;
  L2RequestRoute const& r = l2RequestRoutes[chipModel];
  if (r.insert == nullptr || entryBytes < r.minBytes || entryBytes > 0xffff) return false;
  return r.insert(chipModel, version, buf, static_cast<std::uint16_t>(entryBytes), head, fields, own);
}

// The whole request of a delete in one pass, under the same conditions (no trace on, the key not of the
// VXLAN form): populateInsertRequest of the key {mac, vlanId, entryType} with the fixed "none" destination
// (mcId -1, class id 0, port 64/1023, LAG -1) and no own bits, the same bytes and answer.
[[gnu::always_inline]] inline bool populateDeleteRequestUntraced(std::uint32_t chipModel, int version,
                                                                 std::uint8_t* buf, std::uint32_t entryBytes,
                                                                 L2RequestHead const& head,
                                                                 Nexo::EthAddr const& mac,
                                                                 std::uint32_t vlanId,
                                                                 Bridging::EntryType entryType) {
  if (chipModel >= l2RequestRouteSlots) return false;
  L2RequestRoute const& r = l2RequestRoutes[chipModel];
  if (r.del == nullptr || entryBytes < r.minBytes || entryBytes > 0xffff) return false;
  return r.del(chipModel, version, buf, static_cast<std::uint16_t>(entryBytes), head, mac, vlanId, entryType);
}

bool populateL2Key(int chipModel, int version, void* entry, int length, Nexo::EthAddr const& mac,
                   std::uint32_t vlanId, Bridging::EntryType entryType, VxlanInfo const& vxlInfo);

MacEntry populateMacEntry(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                          VxlanL2StateIf const* vxlanL2State, std::uint32_t chipModel, int version,
                          std::uint8_t const* entry, int length);

// The entry the decoder returns when it cannot map an image: key {00:00:00:00:00:00, VLAN 0}, nothing else.
MacEntry emptyMacEntry();

// Images the decoder refused as inconsistent (double-wide halves, VFI key, module id), process-wide.
std::uint64_t undecodableL2Entries();

}  // namespace KeldaL2
