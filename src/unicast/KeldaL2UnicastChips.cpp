// The unicast agent's chip modules: insertion with the process-wide managers, module offsets, the command
// ring's info block, removal and the completion of an insertion.
#include <cstring>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCommon/L2ModDmaDrv.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2VxlanTableDownload.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastKeepOrMake.h"

namespace KeldaL2 {

// The text argument is pasted unparenthesised into QTRACE, so a caller can chain several values
// with << inside one argument.
#define KELDA_UNICAST_TRACE(level, text) QTRACE(unicastAgentTrace(), level, text)

namespace {

// The info block "KeldaL2HwShadowInfo": a magic word, the 64-bit mask of recorded module ids at byte 4,
// then per module id its generation id (from byte 16) and its module offset (from byte 272), one 32-bit
// word each.
constexpr std::size_t kInfoModuleMask = 4;
// Sixty-four generation words starting at byte 16 end at 16 + 4 * 64 = 272, exactly where the
// offset words begin, so moving either constant or raising the module count means moving the
// other.
constexpr std::size_t kInfoGenId = 16;
constexpr std::size_t kInfoOffset = 272;
// The offset words are the last part of the block: 272 + 256 = 528 bytes. The build fails if the
// command ring manager reserves a different size, which keeps the writes for module ids 0 to 63
// inside the block.
static_assert(kInfoOffset + 4 * 64 == L2CmdRingManager::shadowInfoBytes);

// Copying bytes instead of casting the pointer avoids any alignment demand on the block. This
// matters most for the mask, a 64-bit value that starts at byte 4. Values are stored in the host's
// byte order.
void putWord(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, sizeof v); }
std::uint64_t getMask(std::uint8_t const* info) {
  std::uint64_t v;
  std::memcpy(&v, info + kInfoModuleMask, sizeof v);
  return v;
}
void putMask(std::uint8_t* info, std::uint64_t v) { std::memcpy(info + kInfoModuleMask, &v, sizeof v); }

// Switches the stream to hexadecimal for everything that follows, so the traces using it end with
// std::dec to put the stream back.
std::ostream& hex(std::ostream& os) { return os << std::hex; }

// The egress VLAN translation key shift by the chip model of the manager's chip; -1 for a model without one.
int keyShift(KeldaCentral::KeldaModel model) {
  // A model without a row yields no pointer, and the -1 returned for it lets the caller tell
  // "unsupported" from a real shift of 0.
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(model);
  return row ? row->egrVlanXlateKeyShift : -1;
}

}  // namespace

// ---- insertion ----

void UnicastAgent::preHandleModuleInsertion(KeldaCentral::ModuleInfo const& info,
                                            SchanAccel::Coprocessor const& cop) {
  (void)cop;
  // Runs before postHandleModuleInsertion for the same module: the offset assigned here is what
  // that method later reads and hands to the command ring manager.
  std::uint16_t const module = info.modId().value();
  bool const fabric = info.isFabric();
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "preHandleModuleInsertion"
                             << ", module: " << module << ", genId: " << info.runningGenId
                             << ", fabric: " << (fabric ? 1 : 0));
  BLINKLOG(5, "preHandleModuleInsertion, module: %d, genId:%d, fabric: %d", int(module),
           int(info.runningGenId), fabric);
  // The deletion and completion handlers make the same early return, so an ignored fabric module
  // leaves no state in any of the three.
  if (fabric && ignoreFabricChip()) {
    KELDA_UNICAST_TRACE(5, "Fabric module. Ignore it");
    BLINKLOG(5, "Fabric module. Ignore it");
    return;
  }
  KeldaCentral::ChipAttributes const* chip = KeldaCentral::keldaAttributes()->chip(info.chipInfo);
  // Fabric chips are held to a stricter rule than the others: without VXLAN support they are
  // dropped here, even when the aggregate supports VLAN translation and would admit a non-fabric
  // chip below.
  if (fabric && !chip->vxlanSupported()) return;
  KELDA_UNICAST_TRACE(3, "Module inserted, non restarting case");
  BLINKLOG(3, "Module inserted, non restarting case");
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  // The admission test. VXLAN has to be supported by both the aggregate and this chip, while VLAN
  // translation on the aggregate is enough by itself. postHandleModuleInsertion repeats the
  // condition, and the two must stay the same, or a module could reach the tables without an
  // offset.
  if (!((aggr->vxlanSupported() && chip->vxlanSupported()) || aggr->vlanXlateSupported())) return;

  // The namespace-level pointer is tested, not the agent's own member of the same name, so the
  // managers are created for the first admitted module and reused for later ones. The
  // qualification is needed because the member hides the namespace variable.
  if (!KeldaL2::cmdRingManager) createManagers(info);

  QIT_ASSERT_TEXT(cmdRingManager() && cmdRingManager()->shadowInfo(), "info");
  KELDA_UNICAST_TRACE(2, "Restarting is " << (KeldaL2::restarting ? 1 : 0));
  // The agent's masks start again with every admitted chip. The info block keeps the bit of every module
  // recorded in it: it is the one persistent record of which modules the tables were laid out for.
  moduleMaskIs(0);
  offsetMaskIs(0);
  KELDA_UNICAST_TRACE(
      2, "Module mask: 0x" << hex << moduleMask() << ", Offset mask: " << offsetMask() << std::dec);
  // The offset has to be assigned first, because shadowInfoModuleIs reads it back through
  // modOffset when it writes the module's offset word.
  updateModOffset(module, true, fabric);
  shadowInfoModuleIs(module, true, info.runningGenId);
  chipInfoIs(info.chipInfo);
}

// The order matters: forwarding mode is set before the VFI and virtual-port managers consult it,
// and the command ring manager exists before its chip model is used for the key shift. Each
// manager is set on the agent and then published in the namespace-level pointer of the same name.
void UnicastAgent::createManagers(KeldaCentral::ModuleInfo const& info) {
  BLINKLOG(5, "Starting cmdRingManager");
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  vfiForwardingIs(aggr->vfiForwarding());
  Qit::U32 const hver = KeldaCentral::keldaAttributes()->chip(info.chipInfo)->hver();
  // With fabric chips ignored, only offsets below fabricOffset() can be handed out, so the ring
  // manager needs no room beyond them. Otherwise the limit is the full maxSwitchChips().
  Qit::U16 const moduleMax = ignoreFabricChip() ? fabricOffset() : static_cast<Qit::U16>(maxSwitchChips());
  cmdRingManagerIs(info.chipInfo, moduleMax, fabricOffset(), hver);
  KeldaL2::cmdRingManager = cmdRingManager();

  UnicastManagerFactories const& f = unicastManagerFactories();
  // A manager whose subsystem installed no factory is not made; the tables it would keep stay empty.
  auto none = [](char const* what) {
    KELDA_UNICAST_TRACE(1, "no " << what << " manager: its subsystem installed no factory");
  };
  // The VNI counter statuses and the tunnel-endpoint decapsulation counter status are the flex counter's
  // (none without one).
  KeldaL2FlexCounter const* const counters = flexCounter().ptr();
  // These two managers are also wanted without VXLAN when VFI forwarding is on. The VLAN
  // translation and tag-action managers further down depend only on their factories.
  if (aggr->vxlanSupported() || vfiForwarding()) {
    if (f.vfi) {
      vfiManagerIs(kVfiTableSize, vfiConfigDir(), vfiL3Status(), vfiStatusDir(), l2McIndexDir(),
                   vlanToTopoDir(),
                   remoteMacInfoDir() ? Qit::Ptr<Ozo::VXLAN::OzoVniInfo const>(remoteMacInfoDir()->vniInfo())
                                      : nullptr,
                   counters ? counters->vniIngressFlxCntStatus() : nullptr,
                   counters ? counters->vniEgressFlxCntStatus() : nullptr, fcsd());
      KeldaL2::vfiManager = vfiManager();
    } else {
      none("VFI");
    }
    if (f.svp) {
      // VFI forwarding halves the virtual-port table: 8192 entries with it, 16384 without.
      svpManagerIs(vfiForwarding() ? 8192u : 16384u, svpConfig(), svpStatus(), svpShimStatus(),
                   qosTrustStatusAllLocal(), counters ? counters->vtepDecapFlxCntStatus() : nullptr, fcsd());
      KeldaL2::svpManager = svpManager();
    } else {
      none("source virtual-port");
    }
  }
  BLINKLOG(5, "Strating the vlanXlateManagerSm");
  // A missing system status counts as a single-chip system.
  bool const multichip = sysStatus() && sysStatus()->multichip();
  if (f.vlanXlate) {
    vlanXlateManagerIs(fcsd(), kVlanXlateTableSize, vlanXlateSvpConfigDir(), portVlanXlateStatusDir(),
                       vlanXlateDipConfigDir(), vlanXlateDipStatusDir(), portVlanXlateConfigDir(),
                       portVlanXlateInverseConfigDir(), vlanSvpConfigDir(), vlanSvpStatusDir(),
                       vlanStatusDir(), vlanXlateSvpVlanStatusDir(), multichip);
    KeldaL2::vlanXlateManager = vlanXlateManager();
  } else {
    none("VLAN translation");
  }
  // The shift comes from the chip the ring manager was made for. The -1 has to be caught before
  // the cast to Qit::U32 in the call below, where it would become 4294967295.
  int const shift = keyShift(cmdRingManager()->chipInfo().chipModel);
  if (shift < 0) {
    KELDA_UNICAST_TRACE(5, "preHandleModuleInsertion"
                               << "ChipType not supported for Vxlan");
    QIT_ASSERT_TEXT(false, "0");
  }
  if (f.egrVlanXlate) {
    egrVlanXlateManagerIs(fcsd(), kEgrVlanXlateTableSize, static_cast<Qit::U32>(shift),
                          egrVlanXlateVxlanVfiConfigDir(), egrVlanXlateVxlanVfiStatusDir(),
                          vlanXlateSvpConfigDir(), egrPortVlanXlateConfigDir(), egrPortVlanXlateStatusDir(),
                          egrVxlanVlanXlateStatusDir(), vlanStatusDir(), egrVlanXlateDvpVlanStatusDir(),
                          egrPortToPgId(), vlanSvpConfigDir(), vlanSvpStatusDir(), multichip);
    KeldaL2::egrVlanXlateManager = egrVlanXlateManager();
  } else {
    none("egress VLAN translation");
  }
  if (f.vtap) {
    vtapManagerIs(kIvtapTableSize, kEvtapTableSize);
    KeldaL2::vtapManager = vtapManager();
  } else {
    none("tag-action profile");
  }
  // Managers made after the end of start-up get its hardware-ready signal here.
  if (modulesComplete() && l2xStagingComplete()) {
    // Either pointer can still be null here, since a subsystem without a factory leaves its
    // manager unmade.
    if (vlanXlateManager()) vlanXlateManager()->subIntfHwReadyIs(true);
    if (egrVlanXlateManager()) egrVlanXlateManager()->subIntfHwReadyIs(true);
  }
}

// ---- the table managers ----

// The builders hand the arguments to the installed factory unchanged (null while none is installed).
#define KELDA_UNICAST_MANAGER(M, x, X, f, reactor)                        \
  Qit::Ptr<M> UnicastAgent::make##X(X##Args const& args) {                \
    UnicastManagerFactories const& factories = unicastManagerFactories(); \
    return factories.f ? factories.f(*this, args) : Qit::Ptr<M>();        \
  }                                                                       \
  KELDA_UNICAST_KEEP_OR_MAKE(M, x, X, X##Args, reactor)

// Each line defines a builder and its keep-or-make companion. The first one, for example, yields
// UnicastAgent::makeVfiManager, which calls factories.vfi(*this, args), and keepOrMakeVfiManager,
// used below. The final flag is false only for the tag-action manager.
KELDA_UNICAST_MANAGER(VfiManagerIf, vfiManager, VfiManager, vfi, true)
KELDA_UNICAST_MANAGER(SvpManagerIf, svpManager, SvpManager, svp, true)
KELDA_UNICAST_MANAGER(VlanXlateManagerIf, vlanXlateManager, VlanXlateManager, vlanXlate, true)
KELDA_UNICAST_MANAGER(EgrVlanXlateManagerIf, egrVlanXlateManager, EgrVlanXlateManager, egrVlanXlate, true)
KELDA_UNICAST_MANAGER(VtapManagerIf, vtapManager, VtapManager, vtap, false)
#undef KELDA_UNICAST_MANAGER

Qit::Ptr<VfiManagerIf> UnicastAgent::vfiManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_VFI_MANAGER_INPUTS)) {
  // The braces fill the argument structure by position from the same input list that declares the
  // parameters, so a new input belongs in that list and not in this body.
  return keepOrMakeVfiManager({KELDAL2_INPUT_NAMES(KELDAL2_VFI_MANAGER_INPUTS)});
}

Qit::Ptr<VfiManagerIf> UnicastAgent::newVfiManager(KELDAL2_INPUT_PARAMS(KELDAL2_VFI_MANAGER_INPUTS)) {
  // Goes straight to the builder: the result is only returned, without being stored in the agent
  // or compared with an existing manager.
  return makeVfiManager({KELDAL2_INPUT_NAMES(KELDAL2_VFI_MANAGER_INPUTS)});
}

Qit::Ptr<SvpManagerIf> UnicastAgent::svpManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_SVP_MANAGER_INPUTS)) {
  // Same pattern as the VFI pair: this form goes through keep-or-make, the "new" form below always
  // asks the factory.
  return keepOrMakeSvpManager({KELDAL2_INPUT_NAMES(KELDAL2_SVP_MANAGER_INPUTS)});
}

Qit::Ptr<SvpManagerIf> UnicastAgent::newSvpManager(KELDAL2_INPUT_PARAMS(KELDAL2_SVP_MANAGER_INPUTS)) {
  return makeSvpManager({KELDAL2_INPUT_NAMES(KELDAL2_SVP_MANAGER_INPUTS)});
}

Qit::Ptr<VlanXlateManagerIf> UnicastAgent::vlanXlateManagerIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS)) {
  return keepOrMakeVlanXlateManager({KELDAL2_INPUT_NAMES(KELDAL2_VLAN_XLATE_MANAGER_INPUTS)});
}

Qit::Ptr<VlanXlateManagerIf> UnicastAgent::newVlanXlateManager(
    KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_XLATE_MANAGER_INPUTS)) {
  return makeVlanXlateManager({KELDAL2_INPUT_NAMES(KELDAL2_VLAN_XLATE_MANAGER_INPUTS)});
}

Qit::Ptr<EgrVlanXlateManagerIf> UnicastAgent::egrVlanXlateManagerIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS)) {
  return keepOrMakeEgrVlanXlateManager({KELDAL2_INPUT_NAMES(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS)});
}

Qit::Ptr<EgrVlanXlateManagerIf> UnicastAgent::newEgrVlanXlateManager(
    KELDAL2_INPUT_PARAMS(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS)) {
  return makeEgrVlanXlateManager({KELDAL2_INPUT_NAMES(KELDAL2_EGR_VLAN_XLATE_MANAGER_INPUTS)});
}

Qit::Ptr<VtapManagerIf> UnicastAgent::vtapManagerIs(KELDAL2_INPUT_PARAMS(KELDAL2_VTAP_MANAGER_INPUTS)) {
  return keepOrMakeVtapManager({KELDAL2_INPUT_NAMES(KELDAL2_VTAP_MANAGER_INPUTS)});
}

Qit::Ptr<VtapManagerIf> UnicastAgent::newVtapManager(KELDAL2_INPUT_PARAMS(KELDAL2_VTAP_MANAGER_INPUTS)) {
  return makeVtapManager({KELDAL2_INPUT_NAMES(KELDAL2_VTAP_MANAGER_INPUTS)});
}

Qit::Ptr<L2CmdRingManager> UnicastAgent::cmdRingManagerIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_CMD_RING_MANAGER_INPUTS)) {
  // The arguments are gathered into one value so they can be handed over together with those
  // remembered from the last creation.
  CmdRingManagerArgs const args{KELDAL2_INPUT_NAMES(KELDAL2_CMD_RING_MANAGER_INPUTS)};
  // Unlike the other managers, this one is spelled out by hand because it is built by
  // l2CmdRingManagerFactory and not by an installed factory. The first lambda builds a manager;
  // the second stores it through the one-argument overload.
  return keepOrMakeRemembered(
      cmdRingManager(), cmdRingManagerMadeFrom_, args,
      [&] { return newCmdRingManager(KELDAL2_INPUT_NAMES(KELDAL2_CMD_RING_MANAGER_INPUTS)); },
      [this](Qit::Ptr<L2CmdRingManager> const& made) { cmdRingManagerIs(made); }, false);
}

Qit::Ptr<L2CmdRingManager> UnicastAgent::newCmdRingManager(
    KELDAL2_INPUT_PARAMS(KELDAL2_CMD_RING_MANAGER_INPUTS)) {
  return l2CmdRingManagerFactory(KELDAL2_INPUT_NAMES(KELDAL2_CMD_RING_MANAGER_INPUTS));
}

Qit::Ptr<L2CmdRingManager> UnicastAgent::cmdRingManagerDel() {
  // Forgets the inputs of the manager being removed, so that a later cmdRingManagerIs has no stale
  // arguments to compare against.
  cmdRingManagerMadeFrom_ = {};
  return KeepOrMake::takeOut(
      cmdRingManager(), [this](Qit::Ptr<L2CmdRingManager> const& none) { cmdRingManagerIs(none); }, false);
}

// Keeps the three records of a module in step: mask bit, offset word and generation word. For
// module 3 these are mask bit 0x8, the word at 272 + 12 = 284 and the word at 16 + 12 = 28. Ids
// have to be below 64, the number of words in each array.
void UnicastAgent::shadowInfoModuleIs(std::uint16_t module, bool present, std::uint32_t genId) {
  std::uint8_t* info = cmdRingManager()->shadowInfo();
  std::uint64_t const bit = std::uint64_t(1) << module;
  putMask(info, present ? (getMask(info) | bit) : (getMask(info) & ~bit));
  // The offset is looked up only when the module is present; on removal the word is zeroed without
  // consulting the map, so the caller may already have deleted the entry.
  putWord(info + kInfoOffset + 4u * module, present ? modOffset(module) : 0u);
  putWord(info + kInfoGenId + 4u * module, present ? genId : 0u);
}

// ---- module offsets ----

void UnicastAgent::updateModOffset(Qit::U16 module, bool state, bool fabric) {
  KELDA_UNICAST_TRACE(3, "updateModOffset"
                             << ", module: " << module << ", state: " << (state ? 1 : 0)
                             << ", fabric: " << (fabric ? 1 : 0));
  if (state) {
    // Assigning twice would leave the first offset's bit set with no module owning it, so a module
    // must give its offset back before it can get another.
    QIT_ASSERT_TEXT(!modOffsetIteratorConst().isMemberOf(module),
                    "!modOffsetIteratorConst().isMemberOf( module )");
    std::uint64_t const taken = modOffsetBitmap() | offsetMask();
    // Takes the lowest free offset, counting from 0 for ordinary modules and from fabricOffset()
    // for fabric ones. With offsets 0, 1 and 3 taken, an ordinary module gets 2. The bound of 64
    // is tested before the shift, since shifting a 64-bit value by 64 is undefined; a full map
    // ends the search at 64.
    std::uint32_t offset = fabric ? fabricOffset() : 0u;
    while (offset < 64 && (taken & (std::uint64_t(1) << offset))) ++offset;
    QIT_ASSERT_TEXT(offset < KeldaCentral::ModId::null(), "offset < KeldaCentral::ModId::null()");
    QIT_ASSERT_TEXT(offset < maxSwitchChips(), "offset < maxSwitchChips()");
    if (fabric) {
      QIT_ASSERT_TEXT(offset >= fabricOffset(), "offset >= fabricOffset()");
    } else {
      // The search itself does not stop at the boundary, so when every ordinary offset is taken it
      // runs on into the fabric range. This check is what keeps the two ranges apart.
      QIT_ASSERT_TEXT(offset < fabricOffset(), "offset < fabricOffset()");
    }
    // Bitmap and map describe the same assignments from two sides, offset to "in use" and module
    // to offset, and must change together.
    modOffsetBitmapIs(modOffsetBitmap() | (std::uint64_t(1) << offset));
    modOffsetIs(module, static_cast<Qit::U16>(offset));
    KELDA_UNICAST_TRACE(
        3, "ModOffset: " << offset << " added, modOffset bitmap: 0x" << hex << modOffsetBitmap() << std::dec);
    return;
  }
  // A module that never received an offset (it was not admitted) has nothing to give back; the offset
  // map's 0 for it is another module's offset.
  if (!modOffsetIteratorConst().isMemberOf(module)) {
    KELDA_UNICAST_TRACE(3, "updateModOffset"
                               << ", module: " << module << " holds no offset");
    return;
  }
  Qit::U16 const offset = modOffset(module);
  // Confirms that both records agree before either is changed. The range test comes first so that
  // the shift is valid.
  QIT_ASSERT_TEXT(offset < 64 && (modOffsetBitmap() & (1ULL << offset)),
                  "modOffsetBitmap() & ( 1ULL << offset)");
  // Clearing the bit makes the offset available at once: if offsets 0 to 2 are in use and 1 is
  // released, the next ordinary module receives 1.
  modOffsetBitmapIs(modOffsetBitmap() & ~(1ULL << offset));
  modOffsetDel(module);
  KELDA_UNICAST_TRACE(
      3, "ModOffset " << offset << " deleted, modOffset bitmap: 0x" << hex << modOffsetBitmap() << std::dec);
}

// ---- removal ----

void UnicastAgent::postHandleModuleDeletion(KeldaCentral::ModuleInfo const& info,
                                            SchanAccel::Coprocessor const& cop) {
  std::uint16_t const module = info.modId().value();
  bool const fabric = info.isFabric();
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "postHandleModuleDeletion"
                             << ", module: " << module << ", fabric: " << (fabric ? 1 : 0));
  if (fabric && ignoreFabricChip()) {
    KELDA_UNICAST_TRACE(5, "Fabric module. Ignore it");
    return;
  }
  KeldaCentral::ChipAttributes const* chip = KeldaCentral::keldaAttributes()->chip(info.chipInfo);
  if (fabric) {
    if (!chip->vxlanSupported()) return;
  } else {
    // Non-fabric modules are withdrawn from the MAC helper and event queue before any admission
    // check, because the insertion handler also hands them over before its own check.
    if (macAddrSmHelper()) macAddrSmHelper()->handleModule(info, cop, false);
    if (eventQueueSm()) eventQueueSm()->handleModule(info, cop, false);
  }
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  // Looks only at the aggregate, so it can let through a module whose own chip failed the
  // insertion test; the membership check that follows catches that case.
  if (!aggr->vxlanSupported() && !aggr->vlanXlateSupported()) return;
  // A module the insertion did not admit holds no offset and was given to none of the tables below.
  if (!modOffsetIteratorConst().isMemberOf(module)) {
    KELDA_UNICAST_TRACE(3, "postHandleModuleDeletion"
                               << ", module: " << module << " was not admitted: nothing to withdraw");
    return;
  }
  updateModOffset(module, false, fabric);
  if (vlanXlateManager()) vlanXlateManager()->handleModule(info, false);
  if (egrVlanXlateManager()) egrVlanXlateManager()->handleModule(info, false);
  QIT_ASSERT_TEXT(cmdRingManager() && cmdRingManager()->shadowInfo(), "info");
  cmdRingManager()->handleModule(info, cop, false, modOffset(module));
  shadowInfoModuleIs(module, false, 0);
}

// ---- insertion completion ----

void UnicastAgent::postHandleModuleInsertion(KeldaCentral::ModuleInfo const& info,
                                             SchanAccel::Coprocessor const& cop) {
  std::uint16_t const module = info.modId().value();
  bool const fabric = info.isFabric();
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "postHandleModuleInsertion"
                             << ", module: " << module << ", fabric: " << (fabric ? 1 : 0));
  if (fabric && ignoreFabricChip()) {
    KELDA_UNICAST_TRACE(5, "Fabric module. Ignore it");
    return;
  }
  KeldaCentral::ChipAttributes const* chip = KeldaCentral::keldaAttributes()->chip(info.chipInfo);
  if (!fabric) {
    // The MAC path serves every non-fabric module, whether or not the VXLAN and VLAN translation
    // tables further down will take it.
    if (macAddrSmHelper()) {
      macAddrSmHelper()->handleModule(info, cop, true);
      if (eventQueueSm()) eventQueueSm()->handleModule(info, cop, true);
      QIT_ASSERT_TEXT(macAddrSmHelper()->macTblShadow(), "macAddrSmHelper()->macTblShadow()");
      // Signalled only with the helper present and its shadow table checked, and only once
      // start-up staging is over. The VXLAN step at the end of this method depends on this flag.
      if (modulesComplete() && l2xStagingComplete()) readyToInitL2xSmsIs(true);
    } else {
      // The top agent hands the helper in once the MAC address state machine exists; until then no
      // module reaches the MAC table and the MAC state machines cannot start.
      KELDA_UNICAST_TRACE(0, "postHandleModuleInsertion"
                                 << ", module: " << module << ": no MAC address helper to take it");
      if (eventQueueSm()) eventQueueSm()->handleModule(info, cop, true);
    }
    KeldaCommon::L2ModDmaDrv::setDevOperStatus(module, true, true);
    if (switchIntfSm()) switchIntfSm()->initializedIs(true);
    if (subIntfSm()) subIntfSm()->handleModule(info);
  } else if (!chip->vxlanSupported()) {
    return;
  }
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  // Must match the test in preHandleModuleInsertion. Passing it means the module was given an
  // offset there, which the lookup below relies on.
  if (!((aggr->vxlanSupported() && chip->vxlanSupported()) || aggr->vlanXlateSupported())) return;
  if (startedAsStandby()) {
    // After a standby start the status is set to false and then to true. The order leaves it true,
    // and a non-fabric module had already been set to true above, so the first call is what makes
    // the second a change.
    KeldaCommon::L2ModDmaDrv::setDevOperStatus(module, false, true);
    KeldaCommon::L2ModDmaDrv::setDevOperStatus(module, true, true);
  }
  Qit::U16 const offset = modOffset(module);
  QIT_ASSERT_TEXT(cmdRingManager(), "cmdRingManager()");
  // The command ring manager takes the module before the table managers do, the same offset being
  // recorded in the info block.
  cmdRingManager()->handleModule(info, cop, true, offset);
  if (vlanXlateManager()) vlanXlateManager()->handleModule(info, true);
  if (egrVlanXlateManager()) egrVlanXlateManager()->handleModule(info, true);
  if (vtapManager()) vtapManager()->handleModule(info, true);
  if (switchIntfSm()) switchIntfSm()->initializedIs(true);
  if (vlanMappingSm()) vlanMappingSm()->initializedIs(true);
  if (aggr->vxlanSupported() && fapType() != 0 && readyToInitL2xSms()) {
    // The first module to get here only raises the flag. Later ones find it set and have the VXLAN
    // tables downloaded to them individually: if module 3 arrives first and module 4 next, 3 sets
    // the flag and 4 gets the bulk download.
    if (!readyToInitVxlanSms()) {
      readyToInitVxlanSmsIs(true);
    } else {
      KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                                 << "postHandleModuleInsertion"
                                 << " bulk download " << module);
      bulkDownloadVxlanTables(module);
    }
  }
}

void UnicastAgent::bulkDownloadVxlanTables(std::uint32_t module) {
  // The namespace qualification selects the free function; without it the name would resolve to
  // this member. The manager is dereferenced unchecked, so it must exist, which
  // postHandleModuleInsertion asserts before calling.
  KeldaL2::bulkDownloadVxlanTables(*cmdRingManager(), module);
}

}  // namespace KeldaL2
