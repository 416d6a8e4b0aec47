#include "mac/KeldaL2xConversionUtil.h"

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/ModId.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2L2Entry.h"
#include "mac/KeldaL2VxlanL2StateIf.h"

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

bool vfiForwarding() { return KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding(); }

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

MacEntry emptyMacEntry() {
  return MacEntry(Bridging::MacVlanPair(Nexo::EthAddr(), Bridging::VlanId::unchecked(0)));
}

std::uint64_t undecodableL2Entries() { return undecodable; }

namespace {

// A VXLAN entry (a virtual port, or a remote entry type) has the VXLAN form: VFI key, virtual port
// destination.
bool isVxlanForm(Bridging::EntryType entryType, VxlanInfo const& vxlInfo) {
  return !(vxlInfo == VxlanInfo()) || Bridging::isEntryTypeRemote(entryType);
}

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

// The pack of one MAC entry into an L2 entry view (the format's view or a fixed one).
template <class View>
void packL2Entry(View& e, std::uint32_t model, int version, Nexo::EthAddr mac, std::uint32_t vlanId,
                 Bridging::EntryType entryType, std::int64_t mcId, std::uint32_t classId, PortType portType,
                 KeldaCentral::KeldaPortId sp, KeldaCentral::KeldaLag lag, VxlanInfo const& vxlInfo) {
  e.vlanIdIs(static_cast<std::uint16_t>(vlanId));
  e.macAddrIs(mac);
  if (vfiForwarding()) packVfiKey(e, vlanId);
  QTRACE(xConversionTrace(), 8,
         "KeldaMacAddSchanCmd::"
             << "populateL2Entry"
             << " sp: " << sp << " portType " << portType << " macAddr " << mac.stringValue());
  bool const vxlanForm = isVxlanForm(entryType, vxlInfo);
  if (!vxlanForm) {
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
  } else {
    QTRACE(xConversionTrace(), 8,
           "KeldaMacAddSchanCmd::"
               << "populateL2Entry"
               << " vxlan Type"
               << " vfi: " << vxlInfo.vfi() << " vp: " << vxlInfo.vp());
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
    if (vfiForwarding() && fcsd) intf = fcsd->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(vp));
    if (intf.empty()) {
      if (vxlanL2State == nullptr) return emptyMacEntry();
      intf = vxlanL2State->isRemoteVtepSvp(vp) ? Nexo::IntfId(vxlanTunnelIntf)
                                               : vxlanL2State->edgeSvp2PortList(vp);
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
    if (module > 64) return refuse("module id above 64", mac, vlan);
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

void populateL2Entry(int chipModel, int version, void* entry, int length, Nexo::EthAddr mac,
                     std::uint32_t vlanId, Bridging::EntryType entryType, std::int64_t mcId,
                     std::uint32_t classId, PortType portType, KeldaCentral::KeldaPortId sp,
                     KeldaCentral::KeldaLag lag, VxlanInfo vxlInfo) {
  QTRACE(xConversionTrace(), 8,
         "populateL2Entry"
             << " for " << mac.stringValue() << "/" << vlanId << " type: " << entryType);
  std::uint32_t const model = static_cast<std::uint32_t>(chipModel);
  withView<L2Entry>(
      KeldaCentral::getChipType(model), static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(length),
      false, static_cast<std::uint8_t>(version), [&](auto& e) KELDA_VIEW_LAMBDA {
        packL2Entry(e, model, version, mac, vlanId, entryType, mcId, classId, portType, sp, lag, vxlInfo);
      });
}

bool populateL2Key(int chipModel, int version, void* entry, int length, Nexo::EthAddr const& mac,
                   std::uint32_t vlanId, Bridging::EntryType entryType, VxlanInfo const& vxlInfo) {
  // The views trace while their trace is on; the full pack stops the agent on a VXLAN entry of another
  // version, and on a VFI key where the layout has no single key type and VFI.
  bool const vxlanForm = isVxlanForm(entryType, vxlInfo);
  if (MetaInfo::traceMayFormatAny() || (vxlanForm && version != 1)) return false;
  bool const vfiKey = vfiForwarding();
  bool given = true;
  withView<L2Entry>(KeldaCentral::getChipType(static_cast<std::uint32_t>(chipModel)),
                    static_cast<std::uint8_t*>(entry), static_cast<std::uint16_t>(length), false,
                    static_cast<std::uint8_t>(version), [&](auto& e) KELDA_VIEW_LAMBDA {
                      if ((vfiKey || vxlanForm) && !(e.isKeyTypeValid() && e.isVfiValid())) {
                        given = false;
                        return;
                      }
                      e.vlanIdIs(static_cast<std::uint16_t>(vlanId));
                      e.macAddrIs(mac);
                      if (vfiKey) packVfiKey(e, vlanId);
                      if (vxlanForm) packVxlanKey(e, vxlInfo);
                    });
  return given;
}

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
