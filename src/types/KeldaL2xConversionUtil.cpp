#include "types/KeldaL2xConversionUtil.h"

#include <array>
#include <cstring>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <utility>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/ModId.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2L2Entry.h"
#include "common/KeldaL2ChipMode.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace KeldaL2 {

namespace {

// The trunk destination type of the chip models that have one (the same on all of them).
constexpr std::uint8_t trunkDestType = 1;
constexpr std::uint8_t vfiKeyType = 3;
constexpr std::uint8_t vpDestType = 2;
constexpr std::uint8_t mcastDestType = 3;

// The chip models whose L2 entries the system can read (they carry a trunk destination type); any other
// stops the agent.
void requireDestTypeModel(std::uint32_t chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  if (row == nullptr || !row->fifoDecodable)
    Qit::assertFailed("0 && \"unsupported chip type\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

std::uint64_t undecodable = 0;

MacEntry refuse(char const* what, Nexo::EthAddr mac, std::uint32_t vlan) {
  ++undecodable;
  QTRACE(xConversionTrace(), 0,
         "populateMacEntry"
             << " dropped entry " << mac.stringValue() << "/" << vlan << ": " << what);
  return emptyMacEntry();
}

}  // namespace

Qit::TraceHandle& xConversionTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2xConversion");
  return handle;
}

namespace {

// Whether some statement of the encoder may have to be formatted (a level or coverage is on): one load per
// entry packed while no handle of the process formats anything, instead of a test of the handle per
// statement.
[[gnu::always_inline]] inline bool conversionMayTrace() {
  return !Qit::TraceHandle::quietAt(Qit::TraceHandle::anyLevel, xConversionTrace);
}

// One level-8 statement of the encoder, tested, formatted (text(stream)) and delivered out of line as a
// QTRACE in `function` at `line` is, so that the pack keeps no stream code and inlines into each view's
// branch.
template <class Text>
[[gnu::cold, gnu::noinline]] void traceLine(char const* function, int line, Text const& text) {
  Qit::TraceHandle& h = xConversionTrace();
  if (!h.formats(8)) return;
  std::ostringstream os;
  text(os);
  Qit::traceHelper(h.component(), "<unknown>", os.str(), 8, h.enabled(8), __FILE__, line, function);
}

}  // namespace

MacEntry emptyMacEntry() {
  return MacEntry(Bridging::MacVlanPair(Nexo::EthAddr(), Bridging::VlanId::unchecked(0)));
}

std::uint64_t undecodableL2Entries() { return undecodable; }

namespace {

// The VFI key (type 3) of every entry on VFI-forwarding chips: the VLAN is the VFI.
template <class View>
void packVfiKey(View& e, std::uint32_t vlanId) {
  e.keyTypeIs(vfiKeyType);
  e.vfiIs(static_cast<std::uint16_t>(vlanId));
}

// The key of the VXLAN form: key type 3 and the virtual port's VFI.
template <class View>
void packVxlanKey(View& e, VxlanInfo const& vxlInfo) {
  e.keyTypeIs(vfiKeyType);
  if (!(vxlInfo == VxlanInfo())) e.vfiIs(vxlInfo.vfi());
}

// The pieces of the pack, inline: the key, the destination of an entry not of the VXLAN form (a multicast
// group, a drop, the CPU port, a trunk or a port) and the flags after the destination (the static bit of a
// configured entry type, the class id).
template <class View>
[[gnu::always_inline]] inline void packEntryKey(View& e, Nexo::EthAddr const& mac, std::uint32_t vlanId,
                                                bool vfiKey) {
  e.vlanIdIs(static_cast<std::uint16_t>(vlanId));
  e.macAddrIs(mac);
  if (vfiKey) packVfiKey(e, vlanId);
}

template <class View>
[[gnu::always_inline]] inline void packPortDestination(View& e, std::uint32_t model, Nexo::EthAddr const& mac,
                                                       std::int64_t mcId, PortType portType,
                                                       KeldaCentral::KeldaPortId const& sp,
                                                       KeldaCentral::KeldaLag lag) {
  if (mac.isMulticast()) {
    if (mcId != -1) e.l2McPtrIs(static_cast<std::uint16_t>(mcId & 0xffff));
  } else if (portType == PortType::dropPort) {
    e.portNumIs(0);
    e.srcDiscardIs(1);
    e.dstDiscardIs(1);
  } else if (portType == PortType::cpuPort) {
    e.moduleIdIs(static_cast<std::uint8_t>(sp.module));
    e.portNumIs(static_cast<std::uint8_t>(sp.port));
  } else if (portType == PortType::trunkPort) {
    if (e.isTValid()) {
      e.tIs(1);
    } else {
      requireDestTypeModel(model);
      e.destTypeIs(trunkDestType);
    }
    e.tgidIs(static_cast<std::uint16_t>(static_cast<std::int32_t>(lag) & 0xffff));
  } else {
    if (!(sp == KeldaCentral::KeldaPortId())) e.portNumIs(static_cast<std::uint8_t>(sp.port));
    e.moduleIdIs(static_cast<std::uint8_t>(sp.module));
  }
}

template <class View>
[[gnu::always_inline]] inline void packEntryFlags(View& e, Bridging::EntryType entryType,
                                                  std::uint32_t classId) {
  if (Bridging::isEntryTypeConfigured(entryType)) {
    if (e.isStaticBitValid()) {
      e.staticBitIs(1);
    } else {
      e.staticBit0Is(1);
      e.staticBit1Is(1);
    }
  }
  e.classIdIs(static_cast<std::uint16_t>(classId & 0xffff));
}

// The pack of an entry not of the VXLAN form while nothing traces: its key, its destination and its flags,
// on the caller's fields (the fixed views' packs, and the fit test that runs the same pieces).
template <class View>
[[gnu::always_inline]] inline void packPlainEntry(View& e, std::uint32_t model, L2EntryFields const& f,
                                                  bool vfiKey) {
  packEntryKey(e, f.mac, f.vlanId, vfiKey);
  packPortDestination(e, model, f.mac, f.mcId, f.portType, f.sp, f.lag);
  packEntryFlags(e, f.entryType, f.classId);
}

// The bits of the programming module after the pack, as setEntryCommonFields writes them: the CPU module
// where the destination type reads 0, or the local-SA bit.
template <class View>
[[gnu::always_inline]] inline void packOwnBits(View& e, L2EntryOwnBits own) {
  if (own.cpuModule() >= 0) {
    if (e.destType() == 0) e.moduleIdIs(static_cast<std::uint8_t>(own.cpuModule() & 0xff));
  } else if (own.localSa()) {
    e.localSaIs(1);
  }
}

// The pack of one MAC entry into an L2 entry view (the format's view or a fixed one), inline into each
// view's branch (its signature is the one its assertion names).
template <class View>
[[gnu::always_inline]] inline void packL2Entry(View& e, std::uint32_t model, int version,
                                               L2EntryFields const& f) {
  Nexo::EthAddr const& mac = f.mac;
  std::uint32_t const vlanId = f.vlanId;
  Bridging::EntryType const entryType = f.entryType;
  std::int64_t const mcId = f.mcId;
  std::uint32_t const classId = f.classId;
  PortType const portType = f.portType;
  KeldaCentral::KeldaPortId const& sp = f.sp;
  KeldaCentral::KeldaLag const lag = f.lag;
  VxlanInfo const& vxlInfo = f.vxlInfo;
  packEntryKey(e, mac, vlanId, vfiForwardingNow());
  if (conversionMayTrace()) {
    traceLine("packL2Entry", __LINE__, [&](std::ostream& os) {
      os << "KeldaMacAddSchanCmd::"
         << "populateL2Entry"
         << " sp: " << sp << " portType " << portType << " macAddr " << mac.stringValue();
    });
  }
  bool const vxlanForm = isL2VxlanForm(entryType, vxlInfo);
  if (!vxlanForm) {
    packPortDestination(e, model, mac, mcId, portType, sp, lag);
  } else {
    if (conversionMayTrace()) {
      traceLine("packL2Entry", __LINE__, [&](std::ostream& os) {
        os << "KeldaMacAddSchanCmd::"
           << "populateL2Entry"
           << " vxlan Type"
           << " vfi: " << vxlInfo.vfi() << " vp: " << vxlInfo.vp();
      });
    }
    QIT_ASSERT(version == 1);
    packVxlanKey(e, vxlInfo);
    if (!(vxlInfo == VxlanInfo())) e.vpgIs(vxlInfo.vp());
    if (mac.isMulticast()) {
      if (mcId != -1) {
        e.destTypeIs(mcastDestType);
        e.l2McPtrIs(static_cast<std::uint16_t>(mcId & 0xffff));
      }
    } else {
      e.destTypeIs(vpDestType);
    }
    if (portType == PortType::dropPort) {
      e.srcDiscardIs(1);
      e.dstDiscardIs(1);
    } else if (portType == PortType::cpuPort) {
      e.cpuIs(1);
    }
  }
  packEntryFlags(e, entryType, classId);
}

// The unpack of one L2 entry view (the format's view or a fixed one) into a MAC entry.
template <class View>
MacEntry unpackL2Entry(View const& e, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                       VxlanL2StateIf const* vxlanL2State, std::uint32_t chipModel) {
  std::uint32_t const vlan = e.vlanId();
  Nexo::EthAddr const mac = e.macAddr();
  MacEntry m(Bridging::MacVlanPair(mac, Bridging::VlanId::unchecked(static_cast<std::uint16_t>(vlan))));
  QTRACE(xConversionTrace(), 8,
         "populateMacEntry"
             << " macAddr: " << mac.stringValue() << " vlanId: " << vlan);

  if (e.isValidValid()) {
    m.validIs(e.valid());
  } else {
    if (e.valid0() != e.valid1()) return refuse("valid halves disagree", mac, vlan);
    m.validIs(e.valid0());
  }
  std::uint8_t keyType;
  if (e.isKeyTypeValid()) {
    keyType = e.keyType();
  } else {
    if (e.keyType0() != e.keyType1()) return refuse("key type halves disagree", mac, vlan);
    keyType = e.keyType0();
  }
  m.keyTypeIs(keyType);
  if (keyType == vfiKeyType) {
    if (vlan != e.vfi()) return refuse("VFI key differs from its VLAN bits", mac, vlan);
    m.vfiIs(e.vfi());
  }
  requireDestTypeModel(chipModel);

  bool const srcDiscard = e.isSrcDiscardValid() && e.srcDiscard() == 1;
  bool const dstDiscard = e.isDstDiscardValid() && e.dstDiscard() == 1;
  if (mac.isMulticast()) {
    m.mcIdIs(e.l2McPtr());
  } else if (srcDiscard || dstDiscard) {
    m.srcDiscardIs(srcDiscard ? 1 : 0);
    m.dstDiscardIs(dstDiscard ? 1 : 0);
  } else if (keyType == vfiKeyType) {
    std::uint16_t const vp = e.vpg();
    m.vpgIs(vp);
    Nexo::IntfId intf;
    if (vfiForwardingNow() && fcsd) intf = fcsd->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(vp));
    if (intf.empty()) {
      if (vxlanL2State == nullptr) return emptyMacEntry();
      intf =
          vxlanL2State->isRemoteVtepSvp(vp) ? Nexo::IntfId(vxlanTunnelIntf) : vxlanL2State->edgePortOfSvp(vp);
    }
    m.intfIdIs(intf);
  } else if ((e.isTValid() && e.t() == 1) || e.destType() == trunkDestType) {
    KeldaCentral::KeldaLag const lag(static_cast<std::int32_t>(e.tgid()));
    Nexo::IntfId const intf = fcsd ? fcsd->keldaLagToIntf(lag) : Nexo::IntfId();
    if (intf.empty()) {
      QTRACE(xConversionTrace(), 0,
             "populateMacEntry"
                 << " can't find keldaLagToIntf for " << static_cast<std::int32_t>(lag));
      return emptyMacEntry();
    }
    m.intfIdIs(intf);
    m.trunkPortIs(1);
    m.trunkIdIs(e.tgid());
  } else {
    std::uint8_t const module = e.moduleId();
    std::uint8_t const port = e.portNum();
    // Module bitmaps hold modules 0 to 63: the null module (64) and above name no chip of the system.
    if (module >= 64) return refuse("module id 64 or above", mac, vlan);
    m.modIdIs(module);
    m.portIs(port);
    KeldaCentral::KeldaModPort const key(module, port);
    Nexo::IntfId intf;
    Nexo::IntfId const lagIntf = fcsd ? fcsd->keldaPortIdToLag(key) : Nexo::IntfId();
    if (!lagIntf.empty()) {
      if (fcsd->keldaIntfToLag(lagIntf).isNull()) intf = lagIntf;
    } else if (fcsd && !fcsd->keldaCpuPortIdToIntf(key).empty()) {
      intf = fcsd->keldaCpuPortIdToIntf(key);
    } else if (fcsd && !fcsd->keldaLogicalPortIdToIntf(key).empty()) {
      intf = fcsd->keldaLogicalPortIdToIntf(key);
    } else {
      QTRACE(xConversionTrace(), 0,
             "populateMacEntry"
                 << " can't find mapping for " << key);
      BLINKLOG(0, "populateMacEntry can't find mapping for keldaport modid %u portid %u", unsigned(module),
               unsigned(port));
      return emptyMacEntry();
    }
    m.intfIdIs(intf);
  }

  bool isStatic;
  if (e.isStaticBitValid()) {
    isStatic = e.staticBit() == 1;
  } else {
    if (e.staticBit0() == 1 && e.staticBit0() != e.staticBit1())
      return refuse("static halves disagree", mac, vlan);
    isStatic = e.staticBit0() == 1;
  }
  if (isStatic) {
    m.entryTypeIs(Bridging::configuredStaticMac);
    m.staticEntryIs(1);
  } else {
    m.entryTypeIs(Bridging::learnedDynamicMac);
  }
  m.classIdIs(e.classId());
  return m;
}

}  // namespace

namespace {

// Per layout column, the image bytes in whole 64-bit words that hold every field of the column: over an
// image of at least these, each field of the column moves through the aligned word (or two) that holds it,
// and no length test of the fixed view fails.
constexpr std::array<std::uint8_t, L2EntryFormat::columns> kColumnWordBytes = [] {
  std::array<std::uint8_t, L2EntryFormat::columns> bytes{};
  for (int c = 0; c < L2EntryFormat::columns; ++c) {
    int end = 0;
    for (FieldRow const& f : L2EntryFormat::fields) {
      if (f.pos[c].present() && f.pos[c].offset + f.pos[c].width > end)
        end = f.pos[c].offset + f.pos[c].width;
    }
    bytes[c] = static_cast<std::uint8_t>((end + 63) / 64 * 8);
  }
  return bytes;
}();

// The fixed L2 entry view of layout column `column` (one of the format's) over an image that the caller
// found to hold the column's kColumnWordBytes, handed to fn: a chain of tests of constants that fn inlines
// into, and that calls nothing else; the compiler drops the view's length tests.
template <int C = 0, class Fn>
[[gnu::always_inline]] inline void withWholeColumn(int column, ChipType_ chipType, std::uint8_t* buf,
                                                   std::uint16_t len, std::uint8_t variant, Fn const& fn) {
  if constexpr (C + 1 < L2EntryFormat::columns) {
    if (column != C) return withWholeColumn<C + 1>(column, chipType, buf, len, variant, fn);
  }
  if (len < kColumnWordBytes[C]) __builtin_unreachable();
  L2Entry::AtColumn<C> view(chipType, buf, len, false, variant);
  fn(view);
}

// What the pack needs of a chip model: its chip type (as KeldaCentral::getChipType answers it) and the L2
// entry view's column of that chip type where the column does not depend on the variant (viewColumnOf;
// else negative). Made at compile time from the model table and the format, one load per entry packed.
struct ModelLayout {
  ChipType_ chipType = 0;
  std::int8_t column = -1;
  bool known = false;
  std::uint8_t wordBytes = 0xff;  // kColumnWordBytes of the column (0xff: none)
  // The fixed view of the column serves an image of `bytes` bytes: the column does not depend on the variant
  // and the image holds its words.
  [[gnu::always_inline]] bool fixedViewOver(int bytes) const { return column >= 0 && bytes >= wordBytes; }
};
constexpr std::array<ModelLayout, KeldaCentral::kChipModelSlots> kModelLayouts = [] {
  std::array<ModelLayout, KeldaCentral::kChipModelSlots> layouts{};
  for (KeldaCentral::ChipModelRow const& row : KeldaCentral::kChipModels) {
    int const column = viewColumnOf<L2Entry>(row.chipType);
    layouts[row.model] = {row.chipType, static_cast<std::int8_t>(column), true,
                          column >= 0 ? kColumnWordBytes[column] : std::uint8_t(0xff)};
  }
  return layouts;
}();

// A model without a row: getChipType stops the agent on it. Cold and out of line: inline, GCC took the
// model's look-up for the unlikely side and laid the callers' whole pack in their cold sections.
[[gnu::cold, gnu::noinline]] ModelLayout unknownModelLayout(std::uint32_t model) {
  return ModelLayout{KeldaCentral::getChipType(model), -1, true};
}

// The model has a row of the table.
[[gnu::always_inline]] inline bool modelKnown(std::uint32_t model) {
  return model < kModelLayouts.size() && kModelLayouts[model].known;
}

// The fixed views' road is open for the model: it has a row, and neither the encoder's trace facility nor the
// views' has a level or coverage on (one load while no handle of the process formats anything; else the
// encoder's state word and the views' word as bound, which reads non-zero while unbound).
[[gnu::always_inline]] inline bool fastRoadOpen(std::uint32_t model) {
  return modelKnown(model) &&
         (!Qit::TraceHandle::anyFormats() || (xConversionTrace().stateWord() | *MetaInfo::boundState) == 0);
}

// The layout of a model; a model without a row stops the agent in getChipType.
[[gnu::always_inline]] inline ModelLayout modelLayout(std::uint32_t model) {
  if (__builtin_expect(modelKnown(model), 1)) return kModelLayouts[model];
  return unknownModelLayout(model);
}

// The pack through withView, with the traces: every case but a fixed view while nothing traces. Out of
// line, so that the fixed views' road builds no closure and keeps its arguments where they came.
[[gnu::noinline]] void packAnyView(ChipType_ chipType, std::uint32_t model, int version, void* entry,
                                   int length, L2EntryFields const& f, bool traced) {
  if (__builtin_expect(traced, 0)) {
    traceLine("populateL2Entry", __LINE__, [&](std::ostream& os) {
      os << "populateL2Entry"
         << " for " << f.mac.stringValue() << "/" << f.vlanId << " type: " << f.entryType;
    });
  }
  withView<L2Entry>(chipType, static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(length), false,
                    static_cast<std::uint8_t>(version),
                    [&](auto& e) KELDA_VIEW_LAMBDA { packL2Entry(e, model, version, f); });
}

// The key alone through withView (a chip type whose column depends on the variant).
// The key fields of the full pack: the MAC, the VLAN (or VFI), the VXLAN information, whether the entry is of
// the VXLAN form and whether it is keyed by VFI.
struct KeyFields {
  Nexo::EthAddr const& mac;
  std::uint32_t vlanId;
  VxlanInfo const& vxlInfo;
  bool vxlanForm;
  bool vfiKey;
};
[[gnu::noinline]] bool packKeyAnyView(ChipType_ chipType, int version, void* entry, int length,
                                      KeyFields const& k);

// The key fields of the full pack, where the view has them (false, nothing written, where a VFI key is
// asked for and the layout has no single key type and VFI).
template <class View>
[[gnu::always_inline]] inline bool packKey(View& e, KeyFields const& k) {
  if ((k.vfiKey || k.vxlanForm) && !(e.isKeyTypeValid() && e.isVfiValid())) return false;
  e.vlanIdIs(static_cast<std::uint16_t>(k.vlanId));
  e.macAddrIs(k.mac);
  if (k.vfiKey) packVfiKey(e, k.vlanId);
  if (k.vxlanForm) packVxlanKey(e, k.vxlInfo);
  return true;
}

bool packKeyAnyView(ChipType_ chipType, int version, void* entry, int length, KeyFields const& k) {
  return withView<L2Entry>(chipType, static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(length),
                           false, static_cast<std::uint8_t>(version),
                           [&](auto& e) KELDA_VIEW_LAMBDA { return packKey(e, k); });
}

}  // namespace

namespace {

// The pack of `fields` into the fixed view of layout column C over an image that holds the column's words,
// and with Own the own bits after it in the same view, as setEntryCommonFields writes them; true. One
// function per column and Own, entered by a jump from the callers: inline into one caller for every column,
// the pack's locals lived in memory across all of them.
template <int C, bool Own>
[[gnu::noinline, gnu::flatten]] bool packWholeColumn(std::uint32_t model, int version, std::uint8_t* buf,
                                                     std::uint16_t len, L2EntryFields const& f,
                                                     L2EntryOwnBits own) {
  // The column's words are packed in a copy (registers), so that each field's write is not a load and a
  // store of the image that waits for the one before it; the image gets them back in one copy.
  if (len < kColumnWordBytes[C]) __builtin_unreachable();
  constexpr std::uint16_t kBytes = kColumnWordBytes[C];
  std::uint64_t words[kBytes / 8];
  std::memcpy(words, buf, kBytes);
  L2Entry::AtColumn<C> e(kModelLayouts[model].chipType, reinterpret_cast<std::uint8_t*>(words), kBytes, false,
                         static_cast<std::uint8_t>(version));
  // While nothing traces, packL2Entry of an entry not of the VXLAN form is packPlainEntry (on the caller's
  // fields, without packL2Entry's copies of them).
  if (__builtin_expect(!isL2VxlanForm(f.entryType, f.vxlInfo), 1)) {
    packPlainEntry(e, model, f, vfiForwardingNow());
  } else {
    packL2Entry(e, model, version, f);
  }
  if constexpr (Own) packOwnBits(e, own);
  std::memcpy(buf, words, kBytes);
  return true;
}

// packWholeColumn of each layout column, by column.
template <bool Own>
using PackColumn = bool (*)(std::uint32_t, int, std::uint8_t*, std::uint16_t, L2EntryFields const&,
                            L2EntryOwnBits);
template <bool Own>
constexpr auto kPackColumns = []<int... C>(std::integer_sequence<int, C...>) {
  return std::array<PackColumn<Own>, sizeof...(C)>{&packWholeColumn<C, Own>...};
}
(std::make_integer_sequence<int, L2EntryFormat::columns>{});

// The pack of `fields` on the road of the fixed views (nothing traces, a column that does not depend on the
// variant, an image that holds the column's words), and with Own the own bits after it; false, nothing
// written, off that road. A model without a row stops the agent (getChipType) before anything is tested.
// The callers' common case (a known model while nothing traces) is packFast; this is the rest, out of line.
template <bool Own>
[[gnu::noinline]] bool packOnRoad(std::uint32_t model, int version, void* entry, int length,
                                  L2EntryFields const& f, L2EntryOwnBits own) {
  ModelLayout const layout = modelLayout(model);
  std::uint16_t const len = static_cast<std::uint16_t>(length);
  if (conversionMayTrace() || *MetaInfo::boundState != 0 || !layout.fixedViewOver(len)) return false;
  return kPackColumns<Own>[static_cast<std::size_t>(layout.column)](
      model, version, static_cast<std::uint8_t*>(entry), len, f, own);
}

// packOnRoad where the model has a row and neither the encoder's trace facility nor the views' has a level
// or coverage on: the column's pack entered by a jump, or false.
template <bool Own>
[[gnu::always_inline]] inline bool packFast(std::uint32_t model, int version, void* entry, int length,
                                            L2EntryFields const& f, L2EntryOwnBits own) {
  if (__builtin_expect(!fastRoadOpen(model), 0))
    return packOnRoad<Own>(model, version, entry, length, f, own);
  ModelLayout const& layout = kModelLayouts[model];
  std::uint16_t const len = static_cast<std::uint16_t>(length);
  if (__builtin_expect(!layout.fixedViewOver(len), 0)) return false;
  return kPackColumns<Own>[static_cast<std::size_t>(layout.column)](
      model, version, static_cast<std::uint8_t*>(entry), len, f, own);
}

}  // namespace

void populateL2Entry(int chipModel, int version, void* entry, int length, L2EntryFields const& fields) {
  std::uint32_t const model = static_cast<std::uint32_t>(chipModel);
  if (__builtin_expect(packFast<false>(model, version, entry, length, fields, L2EntryOwnBits{}), 1)) return;
  packAnyView(modelLayout(model).chipType, model, version, entry, length, fields, conversionMayTrace());
}

bool populateInsertEntry(int chipModel, int version, void* entry, int length, L2EntryFields const& fields,
                         L2EntryOwnBits own) {
  return packFast<true>(static_cast<std::uint32_t>(chipModel), version, entry, length, fields, own);
}

[[gnu::flatten]] bool populateL2Key(int chipModel, int version, void* entry, int length,
                                    Nexo::EthAddr const& mac, std::uint32_t vlanId,
                                    Bridging::EntryType entryType, VxlanInfo const& vxlInfo) {
  // The views trace while their trace is on; the full pack stops the agent on a VXLAN entry of another
  // version, and on a VFI key where the layout has no single key type and VFI.
  bool const vxlanForm = isL2VxlanForm(entryType, vxlInfo);
  if (MetaInfo::traceMayFormatAny() || (vxlanForm && version != 1)) return false;
  bool const vfiKey = vfiForwardingNow();
  ModelLayout const layout = modelLayout(static_cast<std::uint32_t>(chipModel));
  ChipType_ const chipType = layout.chipType;
  std::uint16_t const len = static_cast<std::uint16_t>(length);
  // Elsewhere than on the fixed views over the whole words of their column: the views as withView takes them.
  if (__builtin_expect(!layout.fixedViewOver(len), 0))
    return packKeyAnyView(chipType, version, entry, length, {mac, vlanId, vxlInfo, vxlanForm, vfiKey});
  bool given = false;
  withWholeColumn(layout.column, chipType, static_cast<std::uint8_t*>(entry), len,
                  static_cast<std::uint8_t>(version), [&](auto& e) KELDA_VIEW_LAMBDA {
                    given = packKey(e, {mac, vlanId, vxlInfo, vxlanForm, vfiKey});
                  });
  return given;
}

namespace {

// Whether `value` passes the fixed view's checks of field F on column C: the field is on the column, and an
// integer is within its width.
template <int C, int F>
[[gnu::always_inline]] inline bool fieldTakes(FieldValue<L2EntryFormat::fields[F].kind> value) {
  constexpr FieldPos pos = L2EntryFormat::fields[F].pos[C];
  constexpr FieldKind kind = L2EntryFormat::fields[F].kind;
  if constexpr (!pos.present()) {
    return false;
  } else if constexpr (isIntegerKind(kind) && pos.width < 8 * sizeof(FieldValue<kind>)) {
    return U64(value) <= (U64(1) << pos.width) - 1;
  } else {
    return true;
  }
}

// The L2 entry's accessors over a base that gives fieldIs, fieldGet and fieldValid (the two below).
template <class Base>
class L2EntryAccessors : public Base {
 public:
  using KeldaViewFormat = L2EntryFormat;
  using Base::Base;
  KELDA_VIEW_ACCESSORS(KELDA_L2_ENTRY_FIELDS)
};

// A view of layout column C of the L2 entry that writes nothing: each setter tests what the fixed view's
// setter checks (the field is on the column, the value within its width) and keeps whether all passed; its
// getters read 0 and its validity tests are the column's (it has no lengths or offsets). The pack's own
// pieces run through it say whether the pack could stop the agent.
template <int C>
class L2EntryFitBase {
 public:
  using KeldaViewFormat = L2EntryFormat;
  bool fits() const { return fits_; }

 protected:
  template <int F>
  static constexpr FieldPos kPos = L2EntryFormat::fields[F].pos[C];

  template <int F>
  [[gnu::always_inline]] void fieldIs(FieldValue<L2EntryFormat::fields[F].kind> value) {
    fits_ = fits_ && fieldTakes<C, F>(value);
  }
  template <int F>
  FieldValue<L2EntryFormat::fields[F].kind> fieldGet() const {
    return {};
  }
  template <int F>
  static constexpr bool fieldValid() {
    return kPos<F>.present();
  }

 private:
  bool fits_ = true;
};
template <int C>
using L2EntryFit = L2EntryAccessors<L2EntryFitBase<C>>;

// The fixed view of layout column C that, in place of stopping the agent, keeps whether every value passed
// its checks (as L2EntryFit tests them) and writes only those that did; its getters read the image. The
// pack run through it once both writes the image and gives L2EntryFit's answer.
template <int C>
class L2EntryFitPackBase : public FixedView<L2EntryFormat, C> {
 public:
  using FixedView<L2EntryFormat, C>::FixedView;
  bool fits() const { return fits_; }
  // The checks of field F alone (L2EntryFit asks one the pack may skip on what a getter reads).
  template <int F>
  [[gnu::always_inline]] void fitIs(FieldValue<L2EntryFormat::fields[F].kind> value) {
    fits_ = fits_ && fieldTakes<C, F>(value);
  }

 protected:
  template <int F>
  [[gnu::always_inline]] void fieldIs(FieldValue<L2EntryFormat::fields[F].kind> value) {
    if (!fieldTakes<C, F>(value)) {
      fits_ = false;
    } else if constexpr (L2EntryFormat::fields[F].pos[C].present()) {
      FixedView<L2EntryFormat, C>::template fieldIs<F>(value);
    }
  }

 private:
  bool fits_ = true;
};
template <int C>
using L2EntryFitPack = L2EntryAccessors<L2EntryFitPackBase<C>>;

// Whether the pack of `f` (an entry not of the VXLAN form, without a trunk destination) and then `own`
// write into layout column C only fields it has, each value within its width: where not, the fixed view's
// checks would stop the agent. The destination type reads 0, so a CPU module is always asked.
template <int C>
[[gnu::always_inline]] inline bool fieldsFitColumn(std::uint32_t model, L2EntryFields const& f, bool vfiKey,
                                                   L2EntryOwnBits own) {
  L2EntryFit<C> e;
  packPlainEntry(e, model, f, vfiKey);
  packOwnBits(e, own);
  return e.fits();
}

template <int C>
bool fitColumn(std::uint32_t model, L2EntryFields const& f, bool vfiKey, L2EntryOwnBits own) {
  return fieldsFitColumn<C>(model, f, vfiKey, own);
}
using FitColumn = bool (*)(std::uint32_t, L2EntryFields const&, bool, L2EntryOwnBits);
constexpr auto kFitColumns = []<int... C>(std::integer_sequence<int, C...>) {
  return std::array<FitColumn, sizeof...(C)>{&fitColumn<C>...};
}
(std::make_integer_sequence<int, L2EntryFormat::columns>{});

// The own bits' CPU module is a module id (at most 63): every layout's module id field holds it.
static_assert([] {
  for (int c = 0; c < L2EntryFormat::columns; ++c) {
    FieldPos const p = L2EntryFormat::fields[L2EntryFormat::moduleId].pos[c];
    if (!p.present() || p.width < 6) return false;
  }
  return true;
}());

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
// The request of an insert in one pass over layout column C (an image of at least the column's words):
// header and address from `head`, the new entry's bits, the pack of `f` and the own bits, in the column's
// words in registers, written once; false, nothing written, where a value does not fit (fieldsFitColumn's
// answer, from the same pass: L2EntryFitPack).
template <int C>
[[gnu::always_inline]] inline bool packRequestIn(std::uint32_t model, int version, std::uint8_t* buf,
                                                 std::uint16_t entryBytes, L2RequestHead const& head,
                                                 L2EntryFields const& f, L2EntryOwnBits own) {
  if (entryBytes < kColumnWordBytes[C]) __builtin_unreachable();
  bool const vfiKey = vfiForwardingNow();
  constexpr std::uint16_t kBytes = kColumnWordBytes[C];
  std::uint64_t words[kBytes / 8] = {};
  ChipType_ const chipType = kModelLayouts[model].chipType;
  std::uint8_t* const image = reinterpret_cast<std::uint8_t*>(words);
  L2Entry::AtColumn<C> n(chipType, image, kBytes, false, static_cast<std::uint8_t>(version));
  newL2EntryIs(
      n, [&] { return head.keyType; }, [] {});
  L2EntryFitPack<C> e(chipType, image, kBytes, false, static_cast<std::uint8_t>(version));
  packPlainEntry(e, model, f, vfiKey);
  // fieldsFitColumn asks the module id of a CPU module whatever the destination type reads.
  if (own.cpuModule() >= 0)
    e.template fitIs<L2EntryFormat::moduleId>(static_cast<std::uint8_t>(own.cpuModule() & 0xff));
  packOwnBits(e, own);
  if (!e.fits()) return false;
  std::memcpy(buf, head.words, sizeof head.words);
  std::memcpy(buf + sizeof head.words, words, kBytes);
  if (entryBytes > kBytes) std::memset(buf + sizeof head.words + kBytes, 0, entryBytes - kBytes);
  return true;
}

template <int C>
[[gnu::hot, gnu::noinline, gnu::flatten]] bool packRequestColumn(std::uint32_t model, int version,
                                                                 std::uint8_t* buf, std::uint16_t entryBytes,
                                                                 L2RequestHead const& head,
                                                                 L2EntryFields const& f, L2EntryOwnBits own) {
  return packRequestIn<C>(model, version, buf, entryBytes, head, f, own);
}

// packRequestColumn of a delete's entry: the key, the fixed "none" destination and no own bits, as constants
// of the pack (its tests of the destination fold away).
template <int C>
[[gnu::hot, gnu::noinline, gnu::flatten]] bool packDeleteColumn(
    std::uint32_t model, int version, std::uint8_t* buf, std::uint16_t entryBytes, L2RequestHead const& head,
    Nexo::EthAddr const& mac, std::uint32_t vlanId, Bridging::EntryType entryType) {
  return packRequestIn<C>(model, version, buf, entryBytes, head, deleteEntryFields(mac, vlanId, entryType),
                          L2EntryOwnBits());
}

using PackRequest = bool (*)(std::uint32_t, int, std::uint8_t*, std::uint16_t, L2RequestHead const&,
                             L2EntryFields const&, L2EntryOwnBits);
constexpr auto kPackRequests = []<int... C>(std::integer_sequence<int, C...>) {
  return std::array<PackRequest, sizeof...(C)>{&packRequestColumn<C>...};
}
(std::make_integer_sequence<int, L2EntryFormat::columns>{});

constexpr auto kPackDeletes = []<int... C>(std::integer_sequence<int, C...>) {
  return std::array<L2RequestRoute::Delete, sizeof...(C)>{&packDeleteColumn<C>...};
}
(std::make_integer_sequence<int, L2EntryFormat::columns>{});

[[gnu::always_inline]] inline bool isVxlanOrTrunk(L2EntryFields const& f) {
  return isL2VxlanForm(f.entryType, f.vxlInfo) || f.portType == PortType::trunkPort;
}

}  // namespace

bool entryFieldsFit(int chipModel, L2EntryFields const& f) {
  std::uint32_t const model = static_cast<std::uint32_t>(chipModel);
  if (!modelKnown(model) || isVxlanOrTrunk(f)) return false;
  bool const vfiKey = vfiForwardingNow();
  // The module's bits are not known here: the local-SA bit is asked (a CPU module fits every layout).
  L2EntryOwnBits const own = L2EntryOwnBits::localSaBit();
  // Every column the chip type's variants may take.
  ChipLayouts const& l = L2EntryFormat::chips[kModelLayouts[model].chipType];
  bool asked = false;
  if (l.any >= 0) {
    if (!kFitColumns[static_cast<std::size_t>(l.any)](model, f, vfiKey, own)) return false;
    asked = true;
  }
  for (int i = 0; i < l.count; ++i) {
    if (!kFitColumns[l.column[i]](model, f, vfiKey, own)) return false;
    asked = true;
  }
  return asked;
}

[[gnu::hot]] bool populateInsertRequest(int chipModel, int version, std::uint8_t* buf, int entryBytes,
                                        L2RequestHead const& head, L2EntryFields const& fields,
                                        L2EntryOwnBits own) {
  std::uint32_t const model = static_cast<std::uint32_t>(chipModel);
  if (__builtin_expect(!fastRoadOpen(model) || isVxlanOrTrunk(fields), 0)) return false;
  ModelLayout const& layout = kModelLayouts[model];
  if (__builtin_expect(!layout.fixedViewOver(entryBytes) || entryBytes > 0xffff, 0)) return false;
  return kPackRequests[static_cast<std::size_t>(layout.column)](
      model, version, buf, static_cast<std::uint16_t>(entryBytes), head, fields, own);
}

static_assert(std::is_same_v<L2RequestRoute::Insert, PackRequest>);

// populateInsertRequest's road per model: the column's packs where the model has a row and its column does
// not depend on the variant.
constinit std::array<L2RequestRoute, l2RequestRouteSlots> const l2RequestRoutes = [] {
  std::array<L2RequestRoute, l2RequestRouteSlots> routes{};
  for (std::uint32_t m = 0; m < l2RequestRouteSlots; ++m) {
    ModelLayout const& l = kModelLayouts[m];
    if (!l.known || l.column < 0) continue;
    routes[m] = {kPackRequests[static_cast<std::size_t>(l.column)],
                 kPackDeletes[static_cast<std::size_t>(l.column)], l.wordBytes};
  }
  return routes;
}();

MacEntry populateMacEntry(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                          VxlanL2StateIf const* vxlanL2State, std::uint32_t chipModel, int version,
                          std::uint8_t const* entry, int length) {
  // The view only reads an existing image.
  return withView<L2Entry>(KeldaCentral::getChipType(chipModel), const_cast<std::uint8_t*>(entry),
                           static_cast<std::uint16_t>(length), true, static_cast<std::uint8_t>(version),
                           [&](auto const& e)
                               KELDA_VIEW_LAMBDA { return unpackL2Entry(e, fcsd, vxlanL2State, chipModel); });
}

}  // namespace KeldaL2
