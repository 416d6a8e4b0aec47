// The ingress VLAN translation manager's hash placement: an (interface, VLAN) pair's packed key, hashed and
// added to the hash configuration of every module that must hold it; the status handler that posts every
// VLAN_XLATE insertion and deletion from the hash tables' answers; and the withdrawal of a pair.
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/LogHandle.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateHashKey.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2FapType.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2PortType.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManagerReactors.h"

namespace KeldaL2 {

namespace {

constexpr U8 kKeyTypeOvid = 4;
constexpr U8 kKeyTypeIvid = 5;

// The CRCs of a packed key, hashed as the running chip model hashes it.
std::pair<U16, U32> vlanXlateHash(U64 key) {
  VlanXlateHashInput const in = vlanXlateHashInput(cmdRingManager->chipInfo().chipModel, key);
  if (!vlanXlateTrace().quietAt(2)) {
    std::ostringstream bytes;
    for (int i = 0; i < (in.bits + 7) / 8; ++i) bytes << std::hex << unsigned(in.buf[i]) << " ";
    QTRACE(vlanXlateTrace(), 2, bytes.str());
  }
  return {KeldaCentral::getCrc16(in.buf.data(), in.bits), KeldaCentral::getCrc32(in.buf.data(), in.bits)};
}

// The (module, id) members of a record, taken before the withdrawals change it.
std::vector<std::pair<KeldaCentral::ModId, KeldaCentral::EntryId>> members(
    Qit::Ptr<HashTableEntryIdDir> const& record) {
  std::vector<std::pair<KeldaCentral::ModId, KeldaCentral::EntryId>> out;
  if (!record) return out;
  for (auto it = record->entryIdIteratorConst(); it; ++it) out.emplace_back(it.key(), it.value());
  return out;
}

}  // namespace

void VlanXlateManager::withdrawPlacements(Qit::Ptr<HashTableEntryIdDir> const& record) {
  for (auto const& [module, id] : members(record)) {
    Qit::Ptr<KeldaCentral::MultiHashTable> const table = hashTable(module);
    if (!table || id == KeldaCentral::noEntryId) continue;
    HashKey const key = table->hashTableEntry(id);
    Qit::Ptr<KeldaCentral::HashEntryConfig> const config = hashEntryConfig(module);
    QIT_ASSERT_TEXT(config && config->configIteratorConst().isMemberOf(key),
                    "hashEntryConfig( modId )->config( key )");
    QTRACE(vlanXlateTrace(), 2, " remove entry: " << id << " modid: " << module.value());
    config->configDel(key);
  }
}

void VlanXlateManager::addOrUpdateVlanXlate(PvKey const& pvKey, bool svpValid, Qit::U32 svpIndex,
                                            bool vlanValid, Qit::U16 outVlanId, Qit::U8 tagActionProfilePtr,
                                            bool ividType) {
  Nexo::IntfId const& intf = pvKey.intfId();
  QTRACE(vlanXlateTrace(), 3,
         "addOrUpdateVlanXlate"
             << " intf: " << intf << " vlan: " << pvKey.vlanId().value() << " svpValid: " << svpValid
             << " svpIndex: " << svpIndex << " vlanValid: " << vlanValid << " outVlanId: " << outVlanId
             << " tagActionProfilePtr: " << unsigned(tagActionProfilePtr) << " ividType: " << ividType);
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  bool const recirc = intf == Nexo::IntfId(kRecircIntfName);
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId portId(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  auto const failed = [&](char const* why) {
    QTRACE(vlanXlateTrace(), 3,
           "addOrUpdateVlanXlate"
               << " intf " << intf << why);
    portVlanXlateStatusDir()->portVlanXlateStatusIs(PortVlanXlateStatus(pvKey, false, outVlanId, svpIndex));
    QTRACE(vlanXlateTrace(), 3,
           " Status populated. Key: " << pvKey.qitStrep() << " state: 0 outVlanId: " << outVlanId
                                      << " svp: " << svpIndex);
  };
  if (!recirc) {
    if (!fcsd() || !getKeldaPort(intf, portType, portId, lag, *fcsd())) {
      failed(" doesn't exist any more");
      return;
    }
    // An interface without the virtual port it is to carry (65535, no such index in the table) is not
    // placed until it has one.
    if (svpValid && svpIndex == 0xffff) {
      failed(" has no virtual port");
      return;
    }
  }
  bool const portChannel = !recirc && portType == PortType::trunkPort;
  withdrawPlacements(ividType ? svpIvidEntryIdDir(pvKey) : svpEntryIdDir(pvKey));

  ChipType_ const type = fapType();
  std::array<U8, 16> buf{};
  VlanXlateEntry e(type, buf.data(), static_cast<U16>(buf.size()), false, 0);
  Qit::U32 sourceField = 0;
  Qit::U32 tgid = 0;
  Qit::U32 port = 0;
  if (recirc) {
    sourceField = (type == 1 || type == 2) ? 0x1ffff : 0xffff;
    e.sourceFieldIs(sourceField);
    e.sourceTypeIs(0);
  } else if (portChannel) {
    tgid = static_cast<Qit::U32>(std::int32_t(lag));
    e.tIs(1);
    e.tgidIs(static_cast<U16>(tgid));
    e.sourceTypeIs(1);
  } else if (portType == PortType::fpPort) {
    port = portId.port;
    e.portNumIs(static_cast<U8>(port));
    e.moduleIdIs(static_cast<U8>(portId.module));
    e.sourceTypeIs(1);
  } else {
    e.portNumIs(0);
    e.sourceTypeIs(1);
  }
  if (ividType) {
    e.ividIs(pvKey.vlanId().value());
    e.keyTypeIs(kKeyTypeIvid);
  } else {
    e.ovidIs(pvKey.vlanId().value());
    e.keyTypeIs(kKeyTypeOvid);
  }
  U64 const key = e.key();
  QTRACE(vlanXlateTrace(), 3,
         "getVlanXlateHash"
             << " keyBuf " << std::hex << key);
  // Named copies of the two CRCs: the placement lambda below captures them, and a structured binding
  // cannot be captured by every compiler the project builds with.
  auto const [hash16, hash32] = vlanXlateHash(key);
  auto const crc16 = hash16;
  auto const crc32 = hash32;

  bool result = true;
  bool const vlanSvpFlag = KeldaCentral::keldaAttributes()->recircSupported();
  auto const placeOn = [&](KeldaCentral::ModId m, Qit::U8 profile, bool vlanActionValid) {
    Qit::Ptr<KeldaCentral::MultiHashTable> const table = hashTable(m);
    if (!table) return;
    HashKey const k(crc16, crc32, m);
    vlanXlateHashParamIs(k, fillVlanXlateCommand(vlanXlate, m.value(), portChannel, tgid, port, pvKey,
                                                 svpValid, svpIndex, vlanValid, outVlanId, profile, recirc,
                                                 sourceField, vlanActionValid, ividType, false));
    Qit::Ptr<KeldaCentral::HashEntryStatus> const status = hashEntryStatus(m);
    QIT_ASSERT_TEXT(status, "hashEntryStatus( modId )");
    if (status->statusHas(k)) {
      handleHashModuleStatus(k);
    } else {
      Qit::Ptr<KeldaCentral::HashEntryConfig> const config = hashEntryConfig(m);
      QIT_ASSERT_TEXT(!config->configIteratorConst().isMemberOf(k),
                      "!hashEntryConfig( modId )->config( key )");
      config->configIs(k, true);
    }
    if (status->status(k) == KeldaCentral::noEntryId) result = false;
  };
  if (recirc || portChannel) {
    std::vector<KeldaCentral::ModId> modules;
    for (auto it = hashTableIteratorConst(); it; ++it) modules.push_back(it.key());
    for (KeldaCentral::ModId m : modules) {
      if (!recirc) {
        placeOn(m, tagActionProfilePtr, false);
      } else if (!ividType) {
        placeOn(m, tagActionProfilePtr, fabricMod(m) ? false : vlanSvpFlag);
      } else if (fabricMod(m)) {
        placeOn(m, vlanSvpFabricIvtapEntryId, vlanSvpFlag);
      } else {
        QTRACE(vlanXlateTrace(), 3,
               "addOrUpdateVlanXlate"
                   << " skip ivid type on linecard chip");
      }
    }
  } else if (portId.module < KeldaCentral::ModId::null()) {
    placeOn(KeldaCentral::ModId(portId.module), tagActionProfilePtr, false);
  }

  if (recirc) {
    vlanSvpStatusDir()->vlanSvpStatusIs(VlanSvpStatus(pvKey.vlanId(), svpIndex, true));
  } else {
    portVlanXlateStatusDir()->portVlanXlateStatusIs(PortVlanXlateStatus(pvKey, result, outVlanId, svpIndex));
  }
}

void VlanXlateManager::deleteVlanXlate(PvKey const& pvKey) {
  Nexo::IntfId const& intf = pvKey.intfId();
  QTRACE(vlanXlateTrace(), 3,
         "deleteVlanXlate"
             << ", intf: " << intf << ", vlan: " << pvKey.vlanId().value());
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  if (Qit::Ptr<HashTableEntryIdDir> const r = svpEntryIdDir(pvKey)) {
    withdrawPlacements(r);
    svpEntryIdDirDel(pvKey);
  }
  if (Qit::Ptr<HashTableEntryIdDir> const r = svpIvidEntryIdDir(pvKey)) {
    withdrawPlacements(r);
    svpIvidEntryIdDirDel(pvKey);
  }
  if (intf == Nexo::IntfId(kRecircIntfName)) {
    vlanSvpStatusDir()->vlanSvpStatusDel(pvKey.vlanId());
  } else {
    portVlanXlateStatusDir()->portVlanXlateStatusDel(pvKey);
  }
}

void VlanXlateManager::handleHashModuleStatus(HashKey const& k) {
  QTRACE(vlanXlateTrace(), 3,
         "handleHashModuleStatus"
             << " Key: " << k.qitStrep());
  KeldaCentral::ModId const m = k.modId();
  Qit::Ptr<KeldaCentral::HashEntryStatus> const status = hashEntryStatus(m);
  bool const present = status && status->statusHas(k);
  bool const portEntry = vlanXlateHashParamIteratorConst().isMemberOf(k);
  if (!portEntry && !vxlanDipHashParamIteratorConst().isMemberOf(k)) return;
  VlanXlateParam const p = portEntry ? vlanXlateHashParam(k) : VlanXlateParam();
  VlanXlateVxlanDipParam const d = portEntry ? VlanXlateVxlanDipParam() : vxlanDipHashParam(k);
  Qit::Ptr<HashTableEntryIdDir> stored = !portEntry     ? dipEntryIdDir(d.dip())
                                         : p.ividType() ? svpIvidEntryIdDir(p.pvKey())
                                                        : svpEntryIdDir(p.pvKey());
  Qit::Ptr<HashTableEntryIdDir> const record = stored ? stored : hashTableEntryIdDirFactory();
  auto const post = [&](KeldaCentral::EntryId id, bool deletion) {
    if (portEntry) {
      postVlanXlateCommand(id, p.entryType(), p.moduleId(), p.lag(), p.tgid(), p.port(), p.pvKey(),
                           p.svpValid(), p.svp(), p.outVlanValid(), p.outVlanId(),
                           static_cast<Qit::U8>(p.tagActionProfilePtr()), p.vlanSvp(), p.sourceField(),
                           p.vlanActionValid(), p.ividType(), deletion);
    } else {
      postVlanXlateVxlanDipCommand(id, d.entryType(), d.moduleId(), d.dip(), deletion);
    }
  };
  KeldaCentral::EntryId const old = record->entryId(m);
  if (old != KeldaCentral::noEntryId && present && old != KeldaCentral::EntryId(status->status(k))) {
    post(old, true);
    record->entryIdDel(m);
    QTRACE(vlanXlateTrace(), 3, " Delete entryId " << old);
  }
  if (!present) {
    if (stored && stored->entryId(m) != KeldaCentral::noEntryId) {
      post(stored->entryId(m), true);
      stored->entryIdDel(m);
    }
    if (portEntry) {
      vlanXlateHashParamDel(k);
    } else {
      vxlanDipHashParamDel(k);
    }
    QTRACE(vlanXlateTrace(), 8, " Remove hardware parameters");
    return;
  }
  KeldaCentral::EntryId const id = status->status(k);
  if (id == KeldaCentral::noEntryId) {
    std::string const what =
        portEntry ? Qit::format("vlan xlate %s vlan: %d, svp: %d ", p.pvKey().intfId().stringValue(),
                                unsigned(p.pvKey().vlanId().value()), p.svp())
                  : Qit::format("vxlan local VTEP: %s ", d.dip().stringValue());
    Qit::log(vlanXlateResourceFullLog(), what);
    hashEntryConfig(m)->configDel(k);
    return;
  }
  post(id, false);
  record->entryIdIs(m, id);
  if (!portEntry) {
    dipEntryIdDirIs(d.dip(), record);
  } else if (p.ividType()) {
    svpIvidEntryIdDirIs(p.pvKey(), record);
  } else {
    svpEntryIdDirIs(p.pvKey(), record);
  }
  QTRACE(vlanXlateTrace(), 3, " Insert entryId " << id);
}

// ---- destination-IP entries ----

void getVlanXlateDipHash(U8* keyBuf, U8& keyBits, Nexo::IpAddr dip) {
  std::array<U8, 16> buf{};
  VlanXlateVxlanDipEntry e(fapType(), buf.data(), static_cast<U16>(buf.size()), false, 0);
  e.dipIs(dip.hostOrder());
  e.keyTypeIs(18);
  U64 const key = e.key();
  QTRACE(vlanXlateTrace(), 3,
         "getVlanXlateDipHash"
             << " keyBuf " << std::hex << key);
  VlanXlateHashInput const in = vlanXlateHashInput(cmdRingManager->chipInfo().chipModel, key);
  std::memcpy(keyBuf, in.buf.data(), 8);
  keyBits = in.bits;
}

void VlanXlateManager::handleVlanXlateDip(Nexo::IpAddr dip) {
  QTRACE(vlanXlateTrace(), 8,
         "void KeldaL2::VlanXlateManager::handleVlanXlateDip(Nexo::IpAddr)"
             << " dip " << dip);
  bool const wanted = vlanXlateDipConfigDir() && vlanXlateDipConfigDir()->vlanXlateDipConfig(dip);
  if (wanted) {
    QTRACE(vlanXlateTrace(), 3,
           "handleVlanXlateDip"
               << ": Inserting " << dip);
    BLINKLOG(3, "handleVlanXlateDip: Inserting %s", dip.stringValue());
    std::array<U8, 16> buf{};
    U8 bits = 0;
    getVlanXlateDipHash(buf.data(), bits, dip);
    U16 const crc16 = KeldaCentral::getCrc16(buf.data(), bits);
    U32 const crc32 = KeldaCentral::getCrc32(buf.data(), bits);
    Qit::Ptr<HashTableEntryIdDir> const stored = dipEntryIdDir(dip);
    std::vector<KeldaCentral::ModId> modules;
    for (auto it = hashTableIteratorConst(); it; ++it) modules.push_back(it.key());
    for (KeldaCentral::ModId m : modules) {
      if (stored && stored->entryId(m) != KeldaCentral::noEntryId) continue;
      HashKey const k(crc16, crc32, m);
      VlanXlateVxlanDipParam p;
      p.moduleIdIs(m.value());
      p.entryTypeIs(vxlanDip);
      p.dipIs(dip);
      vxlanDipHashParamIs(k, p);
      Qit::Ptr<KeldaCentral::HashEntryStatus> const status = hashEntryStatus(m);
      QIT_ASSERT_TEXT(status, "hashEntryStatus( modId )");
      if (status->statusHas(k)) {
        handleHashModuleStatus(k);
      } else {
        hashEntryConfig(m)->configIs(k, true);
      }
    }
    vlanXlateDipStatusDir()->vlanXlateDipStatusIs(dip, true);
    return;
  }
  QTRACE(vlanXlateTrace(), 3,
         "void KeldaL2::VlanXlateManager::handleVlanXlateDip(Nexo::IpAddr)"
             << " Deleting dip: " << dip);
  BLINKLOG(3, "handleVlanXlateDip Deleting dip: %s", dip.stringValue());
  if (Qit::Ptr<HashTableEntryIdDir> const r = dipEntryIdDir(dip)) {
    withdrawPlacements(r);
    dipEntryIdDirDel(dip);
  }
  vlanXlateDipStatusDir()->vlanXlateDipStatusDel(dip);
}

void VlanXlateManager::handleVlanXlateDip() {
  QTRACE(vlanXlateTrace(), 8, "handleVlanXlateDip");
  if (!initialized() || !vlanXlateDipConfigDir()) return;
  for (auto it = vlanXlateDipConfigDir()->vlanXlateDipConfigIteratorConst(); it; ++it)
    handleVlanXlateDip(it.key());
}

}  // namespace KeldaL2
