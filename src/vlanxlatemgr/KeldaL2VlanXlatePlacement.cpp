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
#include "types/KeldaL2KeldaPort.h"
#include "types/KeldaL2PortType.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManagerReactors.h"
#include "vlanxlatemgr/KeldaL2XlatePlacementCore.h"

namespace KeldaL2 {

namespace {

// Placement runs in two halves joined by the hash parameter maps. The first packs the key fields,
// takes two CRCs over them, stores the complete record under (CRC16, CRC32, module) and offers
// that hash key to the module's table. The second, handleHashModuleStatus, finds the record again
// by the hash key and gives the placement core the callbacks to post it, keep its entry ids and
// drop it. The table answers inside the offering call, so the record has to be stored first. Port
// keys and destination IPs share this path but keep separate maps.
constexpr U8 kKeyTypeOvid = 4;
constexpr U8 kKeyTypeIvid = 5;

// The CRCs of a packed key, hashed as the running chip model hashes it.
std::pair<U16, U32> vlanXlateHash(U64 key) {
  // Both the bytes and the number of bits to hash depend on the chip model, so the key must not be
  // hashed directly.
  VlanXlateHashInput const in = vlanXlateHashInput(cmdRingManager->chipInfo().chipModel, key);
  if (!vlanXlateTrace().quietAt(2)) {
    std::ostringstream bytes;
    // Rounds the bit count up to whole bytes: 72 bits give (72 + 7) / 8 = 9 bytes, 88 bits give
    // 11.
    for (int i = 0; i < (in.bits + 7) / 8; ++i) bytes << std::hex << unsigned(in.buf[i]) << " ";
    QTRACE(vlanXlateTrace(), 2, bytes.str());
  }
  // Both CRCs cover the same bits. The caller unpacks the pair by position, so the 16-bit one must
  // stay first.
  return {KeldaCentral::getCrc16(in.buf.data(), in.bits), KeldaCentral::getCrc32(in.buf.data(), in.bits)};
}

// The ingress manager's texts in the placement core; a key leaving clears the slot its record names.
constexpr xlatePlacement::Texts kTexts{
    .statusPresent = "hashEntryStatus( modId )",
    .configLacks = "!hashEntryConfig( modId )->config( key )",
    .configHolds = "hashEntryConfig( modId )->config( key )",
    .withdrawn = " remove entry: ",
    .deleted = " Delete entryId ",
    .inserted = " Insert entryId ",
    .removed = " Remove hardware parameters",
    .ownSlotOnly = false,
};

}  // namespace

// addOrUpdateVlanXlate passes its lookup's result untested, so a pair placed for the first time
// arrives here with a null record; the other callers test theirs first.
void VlanXlateManager::withdrawPlacements(Qit::Ptr<HashTableEntryIdDir> const& record) {
  xlatePlacement::withdrawPlacements(*this, record, kTexts);
}

// Places one kind of key for the pair, inner VLAN when ividType is set, else outer. An update is a
// full withdrawal followed by a new placement. Both kinds write the same status entry, so when a
// pair has both, the later call's outcome is the one that stays.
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
    // A refused pair still gets a status entry, marked false and carrying the requested VLAN and
    // SVP. Writing the port status is right for each use of this lambda, since the recirculation
    // interface never reaches it.
    portVlanXlateStatusDir()->portVlanXlateStatusIs(PortVlanXlateStatus(pvKey, false, outVlanId, svpIndex));
    QTRACE(vlanXlateTrace(), 3,
           " Status populated. Key: " << pvKey.qitStrep() << " state: 0 outVlanId: " << outVlanId
                                      << " svp: " << svpIndex);
  };
  // The recirculation interface skips both checks: it is not looked up as a port, and an SVP of
  // 65535 does not stop it.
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
  // The hash key is built from source, VLAN and key type, not from the action, so an update with
  // another SVP yields the same hash key as before. Withdrawing first takes that key out of the
  // configurations and drops its old parameter record. Done after the new record was stored, it
  // would drop the new one instead.
  withdrawPlacements(ividType ? svpIvidEntryIdDir(pvKey) : svpEntryIdDir(pvKey));

  ChipType_ const type = fapType();
  // Zeroed because each branch below sets only some key fields. The rest must read as 0 each time,
  // or the same pair would not hash to the same key again.
  std::array<U8, 16> buf{};
  VlanXlateEntry e(type, buf.data(), static_cast<U16>(buf.size()), false, 0);
  Qit::U32 sourceField = 0;
  Qit::U32 tgid = 0;
  Qit::U32 port = 0;
  if (recirc) {
    // All ones, 17 bits wide on chip types 1 and 2 and 16 bits otherwise. Kept in a variable
    // because the parameter record needs the same value as the key.
    sourceField = (type == 1 || type == 2) ? 0x1ffff : 0xffff;
    e.sourceFieldIs(sourceField);
    e.sourceTypeIs(0);
  } else if (portChannel) {
    // The key takes the low 16 bits of this number, while the record gets it at 32 bits.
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
    // Port types other than front-panel and trunk are keyed with port 0, and the module stays 0
    // from the cleared buffer.
    e.portNumIs(0);
    e.sourceTypeIs(1);
  }
  // The same VLAN id goes into the inner or the outer field, and the key type tells the two apart.
  // A pair can therefore hold one entry of each kind, tracked in separate entry-id maps.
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

  // Turns false when a table refuses the key, and stays false even if later modules accept it. A
  // module without a table is passed over and does not count as a refusal.
  bool result = true;
  bool const vlanSvpFlag = KeldaCentral::keldaAttributes()->recircSupported();
  auto const placeOn = [&](KeldaCentral::ModId m, Qit::U8 profile, bool vlanActionValid) {
    Qit::Ptr<KeldaCentral::MultiHashTable> const table = hashTable(m);
    if (!table) return;
    HashKey const k(crc16, crc32, m);
    // Each module gets its own record, since the module is part of the hash key and the profile
    // and action flag can differ between modules. Fields not named here keep their defaults: entry
    // type vlanXlate_, deletion off.
    vlanXlateHashParamIs(k, fillVlanXlateCommand({.moduleId = m.value(),
                                                  .lag = portChannel,
                                                  .tgid = tgid,
                                                  .port = port,
                                                  .pvKey = pvKey,
                                                  .svpValid = svpValid,
                                                  .svp = svpIndex,
                                                  .outVlanValid = vlanValid,
                                                  .outVlanId = outVlanId,
                                                  .tapPtr = profile,
                                                  .vlanSvp = recirc,
                                                  .sourceField = sourceField,
                                                  .vlanActionValid = vlanActionValid,
                                                  .ividType = ividType}));
    // A refusal does not end the loop; the remaining modules are still tried.
    if (!xlatePlacement::place(*this, m, k, kTexts, kTexts.configLacks)) result = false;
  };
  if (recirc || portChannel) {
    // The members of a port channel can sit on different modules, so its entry goes to each module
    // that tableModules gives, as does a recirculation entry.
    for (KeldaCentral::ModId m : xlatePlacement::tableModules(*this)) {
      if (!recirc) {
        placeOn(m, tagActionProfilePtr, false);
      } else if (!ividType) {
        // For the outer key the action flag is set on non-fabric modules alone, and only where
        // recirculation is supported. The inner key is the reverse: it is placed on fabric modules
        // alone, with the flag.
        placeOn(m, tagActionProfilePtr, fabricMod(m) ? false : vlanSvpFlag);
      } else if (fabricMod(m)) {
        // The fixed fabric profile replaces the caller's tagActionProfilePtr here.
        placeOn(m, vlanSvpFabricIvtapEntryId, vlanSvpFlag);
      } else {
        QTRACE(vlanXlateTrace(), 3,
               "addOrUpdateVlanXlate"
                   << " skip ivid type on linecard chip");
      }
    }
  } else if (portId.module < KeldaCentral::ModId::null()) {
    // A single port needs its entry only on the module it belongs to.
    placeOn(KeldaCentral::ModId(portId.module), tagActionProfilePtr, false);
  }

  if (recirc) {
    // This status is kept per VLAN, the interface being implied.
    vlanSvpStatusDir()->vlanSvpStatusIs(VlanSvpStatus(pvKey.vlanId(), svpIndex, true));
  } else {
    portVlanXlateStatusDir()->portVlanXlateStatusIs(PortVlanXlateStatus(pvKey, result, outVlanId, svpIndex));
  }
}

// The caller does not say which kind of key was placed, so both are looked up and withdrawn. The
// status entry goes even when neither record exists, which also clears the entry left by a refused
// placement.
void VlanXlateManager::deleteVlanXlate(PvKey const& pvKey) {
  Nexo::IntfId const& intf = pvKey.intfId();
  QTRACE(vlanXlateTrace(), 3,
         "deleteVlanXlate"
             << ", intf: " << intf << ", vlan: " << pvKey.vlanId().value());
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  if (Qit::Ptr<HashTableEntryIdDir> const r = svpEntryIdDir(pvKey)) {
    // Withdraw before dropping the record from the map: the withdrawal runs the status handler,
    // which looks the record up there to learn the ids to clear.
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

// The map that holds the hash key decides the kind of entry, port keys being tried first. A key in
// neither map is ignored, as there would be no record to post.
void VlanXlateManager::handleHashModuleStatus(HashKey const& k) {
  QTRACE(vlanXlateTrace(), 3,
         "handleHashModuleStatus"
             << " Key: " << k.qitStrep());
  if (vlanXlateHashParamIteratorConst().isMemberOf(k)) {
    // A copy, because one of the callbacks below erases the stored record while others still read
    // p and key. The callbacks capture by reference, so the core has to be done with them before
    // this call returns.
    VlanXlateParam const p = vlanXlateHashParam(k);
    PvKey const& key = p.pvKey();
    bool const ivid = p.ividType();
    xlatePlacement::handleHashModuleStatus(
        *this, k,
        xlatePlacement::kind([&] { return ivid ? svpIvidEntryIdDir(key) : svpEntryIdDir(key); },
                             [&](Qit::Ptr<HashTableEntryIdDir> const& r) {
                               if (ivid) {
                                 svpIvidEntryIdDirIs(key, r);
                               } else {
                                 svpEntryIdDirIs(key, r);
                               }
                             },
                             [&](KeldaCentral::EntryId id, bool deletion, xlatePlacement::PostReason) {
                               // Insertion and deletion send the same record; only the slot and
                               // the flag differ.
                               postVlanXlateCommand(p, id, deletion);
                             },
                             [&] { vlanXlateHashParamDel(k); },
                             [&] {
                               return Qit::format("vlan xlate %s vlan: %d, svp: %d ",
                                                  key.intfId().stringValue(), unsigned(key.vlanId().value()),
                                                  p.svp());
                             }),
        kTexts);
  } else if (vxlanDipHashParamIteratorConst().isMemberOf(k)) {
    // Copied for the same reason as the port record. An address has a single kind of key, so one
    // entry-id map is enough.
    VlanXlateVxlanDipParam const d = vxlanDipHashParam(k);
    xlatePlacement::handleHashModuleStatus(
        *this, k,
        xlatePlacement::kind([&] { return dipEntryIdDir(d.dip()); },
                             [&](Qit::Ptr<HashTableEntryIdDir> const& r) { dipEntryIdDirIs(d.dip(), r); },
                             [&](KeldaCentral::EntryId id, bool deletion, xlatePlacement::PostReason) {
                               postVlanXlateVxlanDipCommand(d, id, deletion);
                             },
                             [&] { vxlanDipHashParamDel(k); },
                             [&] { return Qit::format("vxlan local VTEP: %s ", d.dip().stringValue()); }),
        kTexts);
  }
}

// ---- destination-IP entries ----

void getVlanXlateDipHash(U8* keyBuf, U8& keyBits, Nexo::IpAddr dip) {
  std::array<U8, 16> buf{};
  VlanXlateVxlanDipEntry e(fapType(), buf.data(), static_cast<U16>(buf.size()), false, 0);
  e.dipIs(dip.hostOrder());
  // Differs from the port keys' types 4 and 5, which go into the same hash tables.
  e.keyTypeIs(18);
  U64 const key = e.key();
  QTRACE(vlanXlateTrace(), 3,
         "getVlanXlateDipHash"
             << " keyBuf " << std::hex << key);
  VlanXlateHashInput const in = vlanXlateHashInput(cmdRingManager->chipInfo().chipModel, key);
  // Only 8 bytes are copied, but the CRCs run over 72 or 88 bits, that is 9 or 11 bytes. The bytes
  // after the eighth are the caller's, so the caller must pass a zeroed buffer, as
  // handleVlanXlateDip does.
  std::memcpy(keyBuf, in.buf.data(), 8);
  // The 8 key bytes, as the port-key hash traces its buffer.
  if (!vlanXlateTrace().quietAt(2)) {
    std::ostringstream bytes;
    for (int i = 0; i < 8; ++i) bytes << std::hex << unsigned(keyBuf[i]) << " ";
    QTRACE(vlanXlateTrace(), 2, bytes.str());
  }
  keyBits = in.bits;
}

void VlanXlateManager::handleVlanXlateDip(Nexo::IpAddr dip) {
  QTRACE(vlanXlateTrace(), 8,
         "void KeldaL2::VlanXlateManager::handleVlanXlateDip(Nexo::IpAddr)"
             << " dip " << dip);
  // The current configuration decides between insertion and removal, so repeating a call for an
  // unchanged address is harmless.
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
    for (KeldaCentral::ModId m : xlatePlacement::tableModules(*this)) {
      // Unlike a port entry, an address carries no action that could change, so a module that
      // already gave it an id is left alone. A repeated call thus tries just the modules without
      // an id, such as one inserted later.
      if (stored && stored->entryId(m) != KeldaCentral::noEntryId) continue;
      HashKey const k(crc16, crc32, m);
      vxlanDipHashParamIs(k, vlanXlateDipParam(m.value(), vxlanDip_, dip));
      xlatePlacement::place(*this, m, k, kTexts, nullptr);
    }
    vlanXlateDipStatusDir()->vlanXlateDipStatusIs(dip, true);
    return;
  }
  QTRACE(vlanXlateTrace(), 3,
         "void KeldaL2::VlanXlateManager::handleVlanXlateDip(Nexo::IpAddr)"
             << " Deleting dip: " << dip);
  BLINKLOG(3, "handleVlanXlateDip Deleting dip: %s", dip.stringValue());
  if (Qit::Ptr<HashTableEntryIdDir> const r = dipEntryIdDir(dip)) {
    // Same order as in deleteVlanXlate: the status handler still needs the record in the map while
    // the placements are withdrawn.
    withdrawPlacements(r);
    dipEntryIdDirDel(dip);
  }
  vlanXlateDipStatusDir()->vlanXlateDipStatusDel(dip);
}

void VlanXlateManager::handleVlanXlateDip() {
  QTRACE(vlanXlateTrace(), 8, "handleVlanXlateDip");
  // Full passes that arrive before initialization is complete do nothing. The walk covers
  // configured addresses only, so withdrawing a removed one is left to the call for that address.
  if (!initialized() || !vlanXlateDipConfigDir()) return;
  for (auto it = vlanXlateDipConfigDir()->vlanXlateDipConfigIteratorConst(); it; ++it)
    handleVlanXlateDip(it.key());
}

}  // namespace KeldaL2
