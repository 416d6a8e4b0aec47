// The egress VLAN translation manager's hash placement: the packed keys of the four entry kinds, hashed and
// added to the hash configuration of every module that must hold them; the status handler that posts every
// EGR_VLAN_XLATE write and clear from the hash tables' answers; and the withdrawals.
#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/LogHandle.h"
#include "chip/KeldaL2EgrVlanXlateHashKey.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2FapType.h"
#include "types/KeldaL2KeldaPort.h"
#include "types/KeldaL2PortType.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManagerReactors.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2XlatePlacementCore.h"

namespace KeldaL2 {

namespace {

// handleVlanSvp builds its keys with this interface name. addEgrPortVlanXlate and
// addEgrVlanXlateDvp compare against it and carry on even when getKeldaPort finds no port behind
// the name, so changing it on one side would turn those requests into unknown interfaces.
constexpr char const* kRecircIntf = "T2Recirc";
// The largest virtual port that 14 bits can hold, 16383. The 0xffff that membershipVp returns when
// it has no forwarding state lies above it, so the range test that refuses oversized ports refuses
// that value as well.
constexpr Qit::U32 kDvpMax = 0x3fff;
constexpr Qit::U32 kVfiMax = 0x1fff;

bool isPortChannel(Nexo::IntfId const& intf) { return Nexo::PortChannelIntfId::isPortChannelIntfId(intf); }

// The hash input of a packed key on the running chip model, its bytes traced.
EgrVlanXlateHashInput hashInput(char const* who, U64 key, Qit::U32 keyShift) {
  QTRACE(egrVlanXlateTrace(), 3, who << " keyBuf " << std::hex << key);
  EgrVlanXlateHashInput const in = egrVlanXlateHashInput(cmdRingManager->chipInfo().chipModel, keyShift, key);
  // The byte dump is built in a string stream, so the level is tested first and a quiet trace
  // costs no formatting.
  if (!egrVlanXlateTrace().quietAt(2)) {
    std::ostringstream bytes;
    // The cast makes the stream print a number; a U8 on its own would be written as a character.
    for (U8 b : in.buf) bytes << std::hex << unsigned(b) << " ";
    QTRACE(egrVlanXlateTrace(), 2, bytes.str());
  }
  return in;
}

// The module is part of the hash key, so one packed key gives a different HashKey on each module
// while the two CRCs stay the same. That is why callers compute the hash input once and then build
// a key per module, and why the parameter collections hold one record per module.
KeldaCentral::HashEntryKey hashKey(EgrVlanXlateHashInput const& in, KeldaCentral::ModId m) {
  return KeldaCentral::HashEntryKey(KeldaCentral::getCrc16(in.buf.data(), in.bits),
                                    KeldaCentral::getCrc32(in.buf.data(), in.bits), m);
}

// The egress manager's texts in the placement core; a key leaving clears its recorded slot only while no
// other key of the module holds it.
constexpr xlatePlacement::Texts kTexts{
    .statusPresent = "hashEntStatus",
    .configLacks = "! hashEntryConfig( iter.key() )-> configIterator().isMemberOf( key )",
    .configHolds = "hashEntryConfig( iter.key() )-> configIterator().isMemberOf( key )",
    .withdrawn = nullptr,
    .deleted = "handleHashModuleStatus Delete entryId ",
    .inserted = "handleHashModuleStatus Insert entryId ",
    .removed = nullptr,
    .ownSlotOnly = true,
};

// The port field of a port-group key holds 8 bits on chip type 2, 7 on the others.
Qit::U32 portFieldMax() { return fapType() == 2 ? 0xff : 0x7f; }

}  // namespace

// Packs and hashes a port-group key into the caller's buffer. The buffer must hold at least as
// many bytes as EgrVlanXlateHashInput::buf, since that many are written whatever the key length
// is. portGroupId is cut to 8 bits and both VLANs to 16, so the range has to be checked
// beforehand: 256 would be packed as 0.
void getEgrVlanXlateHash(Qit::U8* keyBuf, Qit::U8& keyLen, Qit::U32 portGroupId, Qit::U32 ovid, Qit::U32 ivid,
                         Qit::U32 keyShift) {
  U64 const key = egrVlanXlatePortGroupKey(fapType(), static_cast<U8>(portGroupId), static_cast<U16>(ovid),
                                           static_cast<U16>(ivid));
  EgrVlanXlateHashInput const in = hashInput("getEgrVlanXlateHash", key, keyShift & 0xff);
  for (std::size_t i = 0; i < in.buf.size(); ++i) keyBuf[i] = in.buf[i];
  keyLen = in.bits;
}

// ---- placement ----

bool EgrVlanXlateManager::place(KeldaCentral::ModId m, HashKey const& key, char const* configLacks) {
  // A null configLacks selects the shared text. addEgrPortVlanXlate hands in its own, while the
  // callers that loop over the modules use the default.
  return xlatePlacement::place(*this, m, key, kTexts,
                               configLacks != nullptr ? configLacks : kTexts.configLacks);
}

// Withdraws the entries named by the record but does not take the record out of its collection.
// The callers here delete it afterwards under their own index, and that order matters because the
// record is the input of the withdrawal.
void EgrVlanXlateManager::withdrawPlacements(Qit::Ptr<HashTableEntryIdDir> const& record) {
  xlatePlacement::withdrawPlacements(*this, record, kTexts);
}

// Runs for all four entry kinds. The kind is not in the key: it is found by looking for the key in
// the parameter collections one after another, the first hit deciding, and a key in none of them
// is ignored. Each branch hands the placement core five callbacks: read the record, store the
// record, post a write or clear, drop the parameters and describe the entry. A further entry kind
// needs its own collection and its own branch here.
void EgrVlanXlateManager::handleHashModuleStatus(HashKey const& k) {
  QTRACE(egrVlanXlateTrace(), 3,
         "handleHashModuleStatus"
             << " Key: " << k.qitStrep());
  if (egrVlanXlateHashParamIteratorConst().isMemberOf(k)) {
    // A copy, because one of the callbacks below deletes the stored parameters of k while the
    // others still need the key and VLANs.
    EgrVlanXlateParam const p = egrVlanXlateHashParam(k);
    xlatePlacement::handleHashModuleStatus(
        *this, k,
        xlatePlacement::kind(
            [&] { return egrPortVlanEntryIdDir(p.pvKey()); },
            [&](Qit::Ptr<HashTableEntryIdDir> const& d) { egrPortVlanEntryIdDirIs(p.pvKey(), d); },
            [&](KeldaCentral::EntryId id, bool deletion, xlatePlacement::PostReason why) {
              // This kind tells its post method whether the reason was a move; the three branches
              // below ignore the reason.
              postPortGroupEntry(p, id, deletion, why == xlatePlacement::PostReason::moved);
            },
            [&] { egrVlanXlateHashParamDel(k); },
            [&] {
              return Qit::format("egr vlan xlate %s,vlan: %d ", p.pvKey().intfId().stringValue(),
                                 unsigned(p.vlanId().value()));
            }),
        kTexts);
  } else if (egrVlanXlateDvpHashParamIteratorConst().isMemberOf(k)) {
    EgrVlanXlateDvpParam const p = egrVlanXlateDvpHashParam(k);
    // The record is indexed by virtual port and VLAN, not by interface. Two requests that share
    // both share one record, and finding it again takes the virtual port that was used when the
    // entry was placed.
    DvpVlanKey const idKey(p.dvp(), p.vlanId());
    xlatePlacement::handleHashModuleStatus(
        *this, k,
        xlatePlacement::kind([&] { return dvpEntryIdDir(idKey); },
                             [&](Qit::Ptr<HashTableEntryIdDir> const& d) { dvpEntryIdDirIs(idKey, d); },
                             [&](KeldaCentral::EntryId id, bool deletion, xlatePlacement::PostReason) {
                               postEgrVlanXlateDvpCommand(p, id, deletion);
                             },
                             [&] { egrVlanXlateDvpHashParamDel(k); },
                             [&] {
                               return Qit::format("egr vlan xlate VP: %d, %s, vlan: %d ", p.dvp(),
                                                  p.pvKey().intfId().stringValue(),
                                                  unsigned(p.vlanId().value()));
                             }),
        kTexts);
  } else if (egrVlanXlateDvpVfiHashParamIteratorConst().isMemberOf(k)) {
    EgrVlanXlateDvpVfiParam const p = egrVlanXlateDvpVfiHashParam(k);
    DvpVfiKey const idKey(p.dvp(), p.vfi());
    xlatePlacement::handleHashModuleStatus(
        *this, k,
        xlatePlacement::kind(
            [&] { return dvpVfiEntryIdDir(idKey); },
            [&](Qit::Ptr<HashTableEntryIdDir> const& d) { dvpVfiEntryIdDirIs(idKey, d); },
            [&](KeldaCentral::EntryId id, bool deletion, xlatePlacement::PostReason) {
              postEgrVlanXlateDvpVfiCommand(p, id, deletion);
            },
            [&] { egrVlanXlateDvpVfiHashParamDel(k); },
            [&] {
              // The record names no interface: the one its virtual port stands for.
              Nexo::IntfId const intf =
                  fcsd()
                      ? fcsd()->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(static_cast<U16>(p.dvp())))
                      : Nexo::IntfId();
              // The VFI is printed under the label vlan because addEgrVlanXlateDvpVfi takes the
              // request's VLAN number as the VFI. Without forwarding state the interface name in
              // this text is empty.
              return Qit::format("egr vlan xlate %s,vlan: %d ", intf.stringValue(), unsigned(p.vfi()));
            }),
        kTexts);
  } else if (egrVxlanVfiHashParamIteratorConst().isMemberOf(k)) {
    EgrVlanXlateVxlanVfiParam const p = egrVxlanVfiHashParam(k);
    xlatePlacement::handleHashModuleStatus(
        *this, k,
        xlatePlacement::kind(
            [&] { return vfiEntryIdDir(p.vfi()); },
            [&](Qit::Ptr<HashTableEntryIdDir> const& d) { vfiEntryIdDirIs(p.vfi(), d); },
            [&](KeldaCentral::EntryId id, bool deletion, xlatePlacement::PostReason) {
              postEgrVlanXlateVxlanVfiCommand(p, id, deletion);
            },
            [&] { egrVxlanVfiHashParamDel(k); },
            [&] { return Qit::format("vxlan Vlan: %d to VNI: %d map", p.vfi(), p.vni().value()); }),
        kTexts);
  }
}

// ---- port-group translations ----

void EgrVlanXlateManager::handleEgrPortVlanXlate(PvKey const& key) {
  // The chip attribute picks one of two schemes for the same request. With VFI forwarding the
  // request becomes an entry keyed by virtual port and VFI on all modules; without it, a
  // port-group entry on the port's own module, a virtual-port entry on all modules, or both.
  if (KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()) {
    handleEgrPortVlanXlateDvpVfi(key);
  } else {
    handleEgrPortVlanXlateNonVfiForwarding(key);
  }
}

void EgrVlanXlateManager::handleEgrPortVlanXlate() {
  QTRACE(egrVlanXlateTrace(), 8, "handleEgrPortVlanXlate");
  if (!initialized() || !egrPortVlanXlateConfigDir()) return;
  // The loop can run directly on the configuration because the handler changes statuses, records
  // and parameters but not this collection. The flag collection is different, which is why flagsOf
  // copies it.
  for (auto it = egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigIteratorConst(); it; ++it)
    handleEgrPortVlanXlate(it.key());
}

// Turns one request into entries by the kind of interface. A lag member gets a port-group entry
// alone. A port outside any lag gets a port-group entry, plus a virtual-port entry if a virtual
// port is configured. A port channel gets at most the virtual-port entry. A missing configuration
// means deletion, which follows the same three cases.
void EgrVlanXlateManager::handleEgrPortVlanXlateNonVfiForwarding(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  KeldaCentral::KeldaPortId const port =
      fcsd() ? fcsd()->keldaIntfToPortId(intf) : KeldaCentral::KeldaPortId();
  Nexo::IntfId lagIntf;
  if (fcsd() && fcsd()->keldaPortIdToLagIteratorConst().isMemberOf(port.modPort()))
    lagIntf = fcsd()->keldaPortIdToLag(port.modPort());
  Bridging::VlanId const vlan(key.vlanId().value());
  // For a lag member the virtual port is looked up under the name of the lag, for other interfaces
  // under their own.
  PvKey const svpKey(lagIntf.empty() ? intf : lagIntf, vlan);
  VlanXlateSvpConfig const svpConfig =
      vlanXlateSvpConfigDir() ? vlanXlateSvpConfigDir()->vlanXlateSvpConfig(svpKey) : VlanXlateSvpConfig();
  EgrPortVlanXlateConfig const config = egrPortVlanXlateConfigDir()->egrPortVlanXlateConfig(key);
  EgrVxlanVlanXlateStatus const evvxStatus = egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatus(key);
  bool const deletion = !config;
  QTRACE(egrVlanXlateTrace(), 3,
         "handleEgrPortVlanXlateNonVfiForwarding"
             << ", intf: " << intf << ", vlan: " << vlan.value() << ", deletion: " << deletion
             << ", lagIntf: " << lagIntf << ", svpConfig: " << svpConfig.qitStrep()
             << ", evvxStatus: " << evvxStatus.qitStrep());
  BLINKLOG(3, "handleEgrPortVlanXlateNonVfiForwarding Intf: %s Deletion: %d Vlan:%u", intf.stringValue(),
           int(deletion), unsigned(vlan.value()));
  if (deletion) {
    if (!lagIntf.empty()) {
      deleteEgrPortVlanXlate(key);
    } else if (!isPortChannel(intf)) {
      // The virtual port to withdraw is taken from the status, which remembers the one last
      // placed, and not from the configuration, which may already name another.
      if (!!evvxStatus && !!svpConfig) deleteEgrVlanXlateDvp(key, evvxStatus.svp());
      deleteEgrPortVlanXlate(key);
    } else if (!!svpConfig) {
      if (!!evvxStatus) {
        deleteEgrVlanXlateDvp(key, evvxStatus.svp());
      } else {
        QTRACE(egrVlanXlateTrace(), 3,
               "handleEgrPortVlanXlateNonVfiForwarding"
                   << "Port,Vlan Xlate status not present  for intf: " << intf << ", vlan: " << vlan.value());
      }
    }
    return;
  }
  // Dropping the tag takes precedence over tunnelling when both are set. The inner VLAN below
  // looks at tunnel() alone, so such a request has the no-tag profile and still a nonzero inner
  // VLAN in its key.
  Qit::U32 const profile = config.dropTag()  ? defaultEvtapNoTagEntryId
                           : config.tunnel() ? defaultEvtapDot1qEntryId
                                             : defaultEvtapEntryId;
  // The inner VLAN becomes part of the port-group key. A tunnel on VLAN 100 with outer VLAN 200
  // gives the key fields ovid 100 and ivid 200, and the same request without the tunnel gives ovid
  // 100 and ivid 0. Changing a tunnel's outer VLAN therefore changes the key, while for other
  // requests it changes only the entry's contents.
  Qit::U16 const inner = config.tunnel() ? config.outVlanId().value() : 0;
  Qit::U16 const out = config.outVlanId().value();
  if (!lagIntf.empty()) {
    addEgrPortVlanXlate(key, inner, out, profile);
  } else if (!isPortChannel(intf)) {
    if (!!svpConfig) addEgrVlanXlateDvp(key, svpConfig.svp(), out, profile);
    addEgrPortVlanXlate(key, inner, out, profile);
  } else if (!!svpConfig) {
    addEgrVlanXlateDvp(key, svpConfig.svp(), out, profile);
  }
}

void EgrVlanXlateManager::addEgrPortVlanXlate(PvKey const& key, Qit::U16 iVlanId, Qit::U16 outVlanId,
                                              Qit::U32 tagActionProfilePtr) {
  // The steps are: resolve the port, work out the key's port field, hash, withdraw a differing
  // former key, store the parameters, place. Each early return is preceded by a status for the
  // key, and a new one must keep to that or the key is left with an outdated status.
  Nexo::IntfId const& intf = key.intfId();
  Qit::U16 const vlan = key.vlanId().value();
  bool const vlanSvp = intf == Nexo::IntfId(kRecircIntf);
  QTRACE(egrVlanXlateTrace(), 3,
         "addEgrPortVlanXlate"
             << ", Intf: " << intf << ", vlan: " << vlan << ", outVlanId: " << outVlanId);
  BLINKLOG(3, "addEgrPortVlanXlate Intf: %s Vlan:%u Deletion: %d OutVlanId: %u", intf.stringValue(),
           unsigned(vlan), 0, unsigned(outVlanId));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId portId(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  // The reserved interface name counts as known even if the lookup fails; the port values then
  // keep what they were initialised with, and the front-panel test below decides what happens.
  bool const known = (fcsd() && getKeldaPort(intf, portType, portId, lag, *fcsd())) || vlanSvp;
  auto const statusIs = [&](hwProgramStatusType s) {
    egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusIs(EgrPortVlanXlateStatus(key, s, outVlanId));
  };
  if (!known) {
    QTRACE(egrVlanXlateTrace(), 3,
           "addEgrPortVlanXlate"
               << " intf " << intf << " doesn't exist any more");
    BLINKLOG(3, "addEgrPortVlanXlate intf doesn't exist any more: %s", intf.stringValue());
    statusIs(vlanXlateFailure_);
    QTRACE(egrVlanXlateTrace(), 3,
           "addEgrPortVlanXlate"
               << " Egress Status populated. Key: " << key.qitStrep() << " state: " << 0 << " outVlanId "
               << outVlanId);
    return;
  }
  // Module and port are taken from portId only for a front-panel port with a real id. For the rest
  // they are 0 and serve the trace, since the method returns before placing anything.
  bool const frontPanel = portType == PortType::fpPort && !portId.isNull();
  Qit::U32 const module = frontPanel ? portId.module : 0;
  Qit::U32 const port = frontPanel ? portId.port : 0;
  QTRACE(egrVlanXlateTrace(), 3,
         "addEgrPortVlanXlate"
             << "Intf " << intf << " Port " << port << " mod " << module << " vlan " << vlan << " vlanSvp "
             << vlanSvp);
  // Only a front-panel port has a port-group entry; any other port kind is placed on no module.
  if (!frontPanel) {
    QTRACE(egrVlanXlateTrace(), 3,
           "addEgrPortVlanXlate"
               << " intf " << intf << " is no front-panel port: nothing placed");
    // Success here means that there was nothing to program, not that an entry exists. No
    // parameters and no record are created.
    statusIs(vlanXlateSuccess_);
    return;
  }
  KeldaCentral::ModId const m(module);
  Bridging::VlanId const ovid(vlan);
  Bridging::VlanIdOrNone const ivid(iVlanId);
  bool const groups = modulePortGroups(module);
  // The port field of the key: the port's group on chips that group ports, else the port (which must fit
  // the field).
  auto const portField = [&](Qit::U32& field) {
    // Without port groups the port number is the field and this step cannot fail; the caller
    // checks its range afterwards.
    if (!groups) {
      field = port;
      return true;
    }
    // A mapping of 0 means that no group could be given. The lambda then logs and writes the
    // status itself, so a caller that gets false has only to return.
    field = portToPgIdMapping(module, port, 0);
    if (field != 0) return true;
    Qit::log(egressVlanTranslationFullLog(), "Module: ", module, "Port: ", port);
    statusIs(vlanXlateEgrPortToPgIdfull_);
    return false;
  };
  Qit::U32 field = 0;
  if (!portField(field)) return;
  // Port 200 passes on chip type 2, where the limit is 255, and is refused on the others, where it
  // is 127. Without the test the port would be packed into a field too narrow for it and the key
  // would no longer stand for this port. Group ids are not tested here.
  if (!groups && field > portFieldMax()) {
    QTRACE(egrVlanXlateTrace(), 1,
           "addEgrPortVlanXlate"
               << " intf " << intf << " port " << port << " does not fit the port-group field: not placed");
    statusIs(vlanXlateFailure_);
    return;
  }
  std::array<U8, 16> buf{};
  U8 bits = 0;
  getEgrVlanXlateHash(buf.data(), bits, field, vlan, iVlanId, keyShift());
  Qit::Ptr<KeldaCentral::MultiHashTable> const table = hashTable(m);
  if (!table) {
    // A module without a hash table has nowhere to put the entry, so the request ends as done with
    // no parameters stored. handleModuleEgrPortVlanXlate runs the requests of a module's ports
    // through the handlers again.
    statusIs(vlanXlateSuccess_);
    return;
  }
  EgrVlanXlateHashInput in;
  // Copies as many bytes as the hash input holds, which must not exceed the 16 of buf.
  std::copy(buf.begin(), buf.begin() + in.buf.size(), in.buf.begin());
  in.bits = bits;
  HashKey k = hashKey(in, m);
  // A request whose key fields changed (its inner VLAN) withdraws its former key from the module first:
  // the former entry goes from the chip and its slot from the table.
  if (Qit::Ptr<HashTableEntryIdDir> const held = egrPortVlanEntryIdDir(key)) {
    KeldaCentral::EntryId const id = held->entryId(m);
    // A record without a slot on this module has no former key to withdraw, so the new key stands
    // in for it and the comparison below finds no difference. Otherwise the hash table itself
    // tells which key sits in the slot.
    HashKey const former = id == KeldaCentral::noEntryId ? k : table->hashTableEntry(id);
    if (!(former == k)) {
      QTRACE(egrVlanXlateTrace(), 3,
             "addEgrPortVlanXlate"
                 << " withdraw former key " << former.qitStrep());
      // Example: a tunnel on VLAN 100 goes from outer VLAN 200 to 300. The held slot has the key
      // with inner VLAN 200, the new key has 300, so the old one is taken out here. Left in, it
      // would go on matching, because the record for this request keeps just one slot per module.
      hashEntryConfig(m)->configDel(former);
      // Giving back the former entry's reference may have freed the port's group: ask again.
      if (!portField(field)) return;
      // The group may have changed in the second call of portField, so the key is packed and
      // hashed again. Keeping the earlier k could place an entry under a group this port no longer
      // has.
      buf.fill(0);
      getEgrVlanXlateHash(buf.data(), bits, field, vlan, iVlanId, keyShift());
      std::copy(buf.begin(), buf.begin() + in.buf.size(), in.buf.begin());
      k = hashKey(in, m);
    }
  }
  EgrVlanXlateParam p;
  p.moduleIdIs(module);
  p.entryIdIs(KeldaCentral::noEntryId);
  p.entryTypeIs(egrVlanXlate);
  p.deletionIs(false);
  p.programHwIs(true);
  p.pvKeyIs(key);
  // The record takes the port number itself, also on chips where the key was packed from the
  // port's group.
  p.portGroupIdIs(port);
  p.vlanIdIs(ovid);
  p.innerVlanIdIs(ivid);
  p.outVlanIdIs(outVlanId);
  p.tagActionProfilePtrIs(tagActionProfilePtr);
  // The parameters must be stored before the key is placed: handleHashModuleStatus recognises a
  // key by finding it in a parameter collection, and an answer for a key that is not there yet
  // would be dropped.
  egrVlanXlateHashParamIs(k, p);
  bool const placed = place(m, k, "! hashEntryConfig( sp.modId() )-> configIterator().isMemberOf( key )");
  statusIs(placed ? vlanXlateSuccess_ : vlanXlateFailure_);
}

// Undoes addEgrPortVlanXlate. The entry is withdrawn while its record still exists, then the
// record goes, then the key's port-group references, and the status last.
void EgrVlanXlateManager::deleteEgrPortVlanXlate(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  QTRACE(egrVlanXlateTrace(), 3,
         "deleteEgrPortVlanXlate"
             << ", intf: " << intf << ", vlan: " << key.vlanId().value());
  BLINKLOG(3, "deleteEgrPortVlanXlate Intf: %s Deletion: %d Vlan:%u", intf.stringValue(), 1,
           unsigned(key.vlanId().value()));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  Qit::Ptr<HashTableEntryIdDir> const record = egrPortVlanEntryIdDir(key);
  if (!record) {
    QTRACE(egrVlanXlateTrace(), 3,
           "deleteEgrPortVlanXlate"
               << " No egrPortVlanEntryIdDir, intf: " << intf << ", vlan: " << key.vlanId().value());
    // A request that was refused or had nothing to place has a status but no record, so the status
    // is still removed on this path.
    egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusDel(key);
    return;
  }
  withdrawPlacements(record);
  egrPortVlanEntryIdDirDel(key);
  dropPortGroupRefs(key);
  egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusDel(key);
}

// Runs the requests whose port sits on the given module through the normal handler once more.
void EgrVlanXlateManager::handleModuleEgrPortVlanXlate(Qit::U32 moduleId) {
  QTRACE(egrVlanXlateTrace(), 8, "handleModuleEgrPortVlanXlate");
  if (!initialized() || !egrPortVlanXlateConfigDir() || !fcsd()) return;
  for (auto it = egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigIteratorConst(); it; ++it) {
    PvKey const key = it.key();
    // Each key is looked up afresh: a key that resolves to no chip port (a port channel) is not compared
    // with the port of the key before it.
    PortType portType = PortType::fpPort;
    KeldaCentral::KeldaPortId portId(64, 1023);
    KeldaCentral::KeldaLag lag(-1);
    if (!getKeldaPort(key.intfId(), portType, portId, lag, *fcsd())) {
      QTRACE(egrVlanXlateTrace(), 3,
             "handleModuleEgrPortVlanXlate"
                 << " intf " << key.intfId() << " doesn't exist any more");
      continue;
    }
    // The module chooses which requests are run again, not where their entries go. A port-group
    // entry goes to this module, but virtual-port entries are placed again on all of modules().
    if (portId.module == moduleId) handleEgrPortVlanXlate(key);
  }
}

// ---- destination-virtual-port translations ----

void EgrVlanXlateManager::addEgrVlanXlateDvp(PvKey const& key, Qit::U32 svp, Qit::U16 outVlanId,
                                             Qit::U32 tagActionProfilePtr) {
  Nexo::IntfId const& intf = key.intfId();
  // Entries for the reserved interface carry other contents than ordinary ones and are kept off
  // the fabric modules, as the loop below shows.
  bool const vlanSvp = intf == Nexo::IntfId(kRecircIntf);
  Bridging::VlanId const vlan(key.vlanId().value());
  QTRACE(egrVlanXlateTrace(), 3,
         "addEgrVlanXlateDvp"
             << ", intf: " << intf << ", vlan: " << vlan.value() << ", Svp: " << svp
             << ", outVlanId: " << outVlanId);
  BLINKLOG(3, "addEgrVlanXlateDvp Intf: %s Vlan:%u Deletion: %d Svp: %u OutVlanId: %u", intf.stringValue(),
           unsigned(vlan.value()), 0, svp, unsigned(outVlanId));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId portId(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  bool const known = (fcsd() && getKeldaPort(intf, portType, portId, lag, *fcsd())) || vlanSvp;
  if (!known) {
    QTRACE(egrVlanXlateTrace(), 3,
           "addEgrVlanXlateDvp"
               << " intf " << intf << " doesn't exist any more");
    BLINKLOG(3, "addEgrVlanXlateDvp intf doesn't exist any more: %s", intf.stringValue());
    return;
  }
  bool const frontPanel = portType == PortType::fpPort && !portId.isNull();
  QTRACE(egrVlanXlateTrace(), 3,
         "addEgrVlanXlateDvp"
             << "Intf " << intf << " Port " << (frontPanel ? portId.port : 0) << " mod "
             << (frontPanel ? portId.module : 0) << " vlan " << vlan.value());
  // The entry under the key's former virtual port goes first, also when the new one is refused below:
  // left on the chips, it would be withdrawn later by whichever key that virtual port is given to next.
  EgrVxlanVlanXlateStatus const former = egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatus(key);
  // Example: VLAN 100 on an interface was placed with virtual port 5 and now gets 9. The record
  // (5, 100) is withdrawn and deleted before (9, 100) is built. With an unchanged virtual port the
  // record stays and the placement below works on it.
  if (!!former && former.svp() != svp) {
    DvpVlanKey const formerKey(former.svp(), vlan);
    if (Qit::Ptr<HashTableEntryIdDir> const r = dvpEntryIdDir(formerKey)) {
      withdrawPlacements(r);
      dvpEntryIdDirDel(formerKey);
    }
  }
  // A virtual port beyond the entry's 14-bit field (65535: none) is refused before anything is posted; the
  // key keeps no status, so no later withdrawal names the former virtual port.
  if (svp > kDvpMax) {
    QTRACE(egrVlanXlateTrace(), 1,
           "addEgrVlanXlateDvp"
               << " intf " << intf << " vlan " << vlan.value() << " svp " << svp
               << " is no virtual port: nothing placed");
    if (!!former) egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatusDel(key);
    return;
  }
  EgrVlanXlateHashInput const in =
      hashInput("getEgrVlanXlateDvpHash", egrVlanXlateDvpKey(fapType(), static_cast<U16>(svp), vlan.value()),
                keyShift());
  // A module that refuses the key does not stop the loop. The other modules keep their entries,
  // and the status reports the request as not fully placed.
  bool allPlaced = true;
  for (KeldaCentral::ModId const m : modules()) {
    if (vlanSvp && fabricMod(m)) continue;
    HashKey const k = hashKey(in, m);
    EgrVlanXlateDvpParam p;
    p.moduleIdIs(m.value());
    p.entryIdIs(KeldaCentral::noEntryId);
    p.entryTypeIs(egrVlanXlateDvp);
    p.deletionIs(false);
    p.programHwIs(true);
    p.pvKeyIs(key);
    p.dvpIs(svp);
    p.vlanIdIs(vlan);
    p.vlanSvpIs(vlanSvp);
    // Three sets of contents. An ordinary entry takes the caller's outer VLAN and profile. For the
    // reserved interface the caller's profile is replaced: on a single chip the outer VLAN is kept
    // and the new inner VLAN is 0xfff, on a multichip system the outer VLAN is 0xfff and the new
    // inner one is the VLAN itself. handleVlanSvp for VLAN 100 passes outer VLAN 0, giving 0 and
    // 0xfff in the first case, 0xfff and 100 in the second.
    if (!vlanSvp) {
      p.outVlanIdIs(outVlanId);
      p.newIvidIs(0);
      p.tagActionProfilePtrIs(tagActionProfilePtr);
    } else if (!multichip()) {
      p.outVlanIdIs(outVlanId);
      p.newIvidIs(0xfff);
      p.tagActionProfilePtrIs(vlanSvpEvtapEntryId);
    } else {
      p.outVlanIdIs(0xfff);
      p.newIvidIs(vlan.value());
      p.tagActionProfilePtrIs(vlanSvpMchipEvtapEntryId);
    }
    egrVlanXlateDvpHashParamIs(k, p);
    if (!place(m, k)) allPlaced = false;
  }
  // The virtual port is recorded even if some module refused the key. Later changes and deletions
  // read it from here to find the record, so without it the entries that were placed could not be
  // found again.
  egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatusIs(
      EgrVxlanVlanXlateStatus(key, allPlaced, outVlanId, svp));
}

// The caller has to supply the virtual port, because the request key does not contain it and the
// record is indexed by it. If no record exists, the status alone is removed.
void EgrVlanXlateManager::deleteEgrVlanXlateDvp(PvKey const& key, Qit::U32 svp) {
  Nexo::IntfId const& intf = key.intfId();
  Bridging::VlanId const vlan(key.vlanId().value());
  DvpVlanKey const dvKey(svp, vlan);
  QTRACE(egrVlanXlateTrace(), 3,
         "deleteEgrVlanXlateDvp"
             << ", intf: " << intf << ", vlan: " << vlan.value());
  BLINKLOG(3, "deleteEgrVlanXlateDvp Intf: %s Deletion: %d Vlan:%u", intf.stringValue(), 1,
           unsigned(vlan.value()));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  if (Qit::Ptr<HashTableEntryIdDir> const r = dvpEntryIdDir(dvKey)) {
    withdrawPlacements(r);
    dvpEntryIdDirDel(dvKey);
  }
  egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatusDel(key);
}

// The counterpart of handleEgrPortVlanXlateNonVfiForwarding for changes of the virtual port. A
// virtual-port entry needs both configurations, so the handler that runs second places it: if the
// port request is still missing here nothing is added, and its own handler will find the virtual
// port later. When the virtual port goes while the request stays, the entry is withdrawn by the
// virtual port kept in the status.
void EgrVlanXlateManager::handleEgrVlanXlateDvpToTransVlan(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  VlanXlateSvpConfig const svpConfig =
      vlanXlateSvpConfigDir() ? vlanXlateSvpConfigDir()->vlanXlateSvpConfig(key) : VlanXlateSvpConfig();
  EgrPortVlanXlateConfig const epvxConfig = egrPortVlanXlateConfigDir()
                                                ? egrPortVlanXlateConfigDir()->egrPortVlanXlateConfig(key)
                                                : EgrPortVlanXlateConfig();
  EgrVxlanVlanXlateStatus const evvxStatus = egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatus(key);
  bool const deletion = !svpConfig;
  QTRACE(egrVlanXlateTrace(), 3,
         "handleEgrVlanXlateDvpToTransVlan"
             << ", intf: " << intf << ", vlan: " << key.vlanId().value() << ", deletion: " << deletion
             << ", svpConfig: " << svpConfig.qitStrep() << ", epvxConfig: " << epvxConfig.qitStrep()
             << ", evvxStatus: " << evvxStatus.qitStrep());
  BLINKLOG(3, "handleEgrVlanXlateDvpToTransVlan Intf: %s Deletion: %d Vlan:%u", intf.stringValue(),
           int(deletion), unsigned(key.vlanId().value()));
  if (!deletion) {
    if (!!epvxConfig)
      addEgrVlanXlateDvp(key, svpConfig.svp(), epvxConfig.outVlanId().value(), defaultEvtapEntryId);
    return;
  }
  if (!epvxConfig) {
    if (isPortChannel(intf)) egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatusDel(key);
    return;
  }
  if (!!evvxStatus) deleteEgrVlanXlateDvp(key, evvxStatus.svp());
}

void EgrVlanXlateManager::handleEgrVlanXlateDvpToTransVlan() {
  QTRACE(egrVlanXlateTrace(), 8, "handleEgrVlanXlateDvpToTransVlan");
  if (!initialized() || !vlanXlateSvpConfigDir()) return;
  for (auto it = vlanXlateSvpConfigDir()->vlanXlateSvpConfigIteratorConst(); it; ++it)
    handleEgrVlanXlateDvpToTransVlan(it.key());
}

void EgrVlanXlateManager::handleVlanSvp(Bridging::VlanId vlanId) {
  if (!KeldaCentral::keldaAttributes()->recircSupported()) return;
  VlanSvpConfig const cfg = vlanSvpConfigDir() ? vlanSvpConfigDir()->vlanSvpConfig(vlanId) : VlanSvpConfig();
  // Absence is recognised by comparing with a default-constructed configuration, so a stored
  // configuration equal to the default also counts as a deletion.
  bool const deletion = cfg == VlanSvpConfig();
  QTRACE(egrVlanXlateTrace(), 3,
         "handleVlanSvp"
             << " vlanId: " << vlanId.value() << " svp: " << cfg.svp() << " deletion: " << deletion);
  PvKey const key(Nexo::IntfId(kRecircIntf), vlanId);
  if (!deletion) {
    // There is no translated VLAN for this kind, so 0 is passed; on a multichip system
    // addEgrVlanXlateDvp replaces both the outer VLAN and the profile.
    addEgrVlanXlateDvp(key, cfg.svp(), 0, vlanSvpEvtapEntryId);
    return;
  }
  EgrVxlanVlanXlateStatus const status = egrVxlanVlanXlateStatusDir()->egrVxlanVlanXlateStatus(key);
  deleteEgrVlanXlateDvp(key, !status ? 0 : status.svp());
}

void EgrVlanXlateManager::handleVlanSvp() {
  QTRACE(egrVlanXlateTrace(), 8, "void KeldaL2::EgrVlanXlateManager::handleVlanSvp()");
  if (!initialized() || !vlanSvpConfigDir()) return;
  for (auto it = vlanSvpConfigDir()->vlanSvpConfigIteratorConst(); it; ++it) handleVlanSvp(it.key());
}

// ---- DVP and VFI translations ----

Qit::U32 EgrVlanXlateManager::membershipVp(Nexo::IntfId const& intf, Bridging::VlanId vlan,
                                           bool& tagged) const {
  // Set before any lookup, so a missing VLAN status, an interface that is no member and an
  // untagged member all end with the native virtual port.
  tagged = false;
  if (vlanStatusDir()) {
    if (Qit::Ptr<Bridging::VlanStatus> const status = vlanStatusDir()->vlanStatus(vlan)) {
      Bridging::VlanPortStatus const ps = status->vlanPortStatus(intf);
      tagged = ps.member() && ps.mode() == Bridging::vlanPortTagged;
    }
  }
  // This value is above kDvpMax, so addEgrVlanXlateDvpVfi refuses it and marks the request as
  // failed.
  if (!fcsd()) return 0xffff;
  return tagged ? U16(fcsd()->keldaIntfToVirtualPortTagged(intf))
                : U16(fcsd()->keldaIntfToVirtualPortNative(intf));
}

void EgrVlanXlateManager::handleEgrPortVlanXlateDvpVfi(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  QTRACE(egrVlanXlateTrace(), 2,
         "handleEgrPortVlanXlateDvpVfi"
             << " intf: " << intf << " vlanId: " << key.vlanId().value());
  EgrPortVlanXlateConfig const config = egrPortVlanXlateConfigDir()
                                            ? egrPortVlanXlateConfigDir()->egrPortVlanXlateConfig(key)
                                            : EgrPortVlanXlateConfig();
  Bridging::VlanId const vlan(key.vlanId().value());
  bool tagged = false;
  // The virtual port follows the interface's present membership in the VLAN: a tagged member has a
  // different one from an untagged member. When the mode changes later, the VLAN handlers move the
  // entry through moveDvpVfiEntry.
  Qit::U32 const d = membershipVp(intf, vlan, tagged);
  QTRACE(egrVlanXlateTrace(), 2,
         "handleEgrPortVlanXlateDvpVfi"
             << " tagged: " << tagged << " dvp: " << d);
  Qit::Ptr<EgrVlanXlateDvpVlanStatusDir> const flags = egrVlanXlateDvpVlanStatusDir();
  if (!config) {
    deleteEgrVlanXlateDvpVfi(key, d);
    if (flags) flags->egrVlanXlateDvpVlanStatusDel(VpVlanKey(d, vlan));
    return;
  }
  Qit::U32 const profile = config.tunnel() ? defaultEvtapDot1qEntryId : defaultEvtapEntryId;
  addEgrVlanXlateDvpVfi(key, d, config.outVlanId().value(), profile);
  // The flag is raised whether or not the add succeeded, so it marks a request under this virtual
  // port and VLAN, not an entry on the chip. The VLAN handlers go through these flags to find what
  // has to move.
  if (flags) flags->egrVlanXlateDvpVlanStatusIs(VpVlanKey(d, vlan), true);
}

void EgrVlanXlateManager::addEgrVlanXlateDvpVfi(PvKey const& key, Qit::U32 dvp, Qit::U16 outVlanId,
                                                Qit::U32 tagActionProfilePtr) {
  Nexo::IntfId const& intf = key.intfId();
  // The VLAN number of the request is used as the VFI: VLAN 100 is placed as VFI 100.
  Qit::U16 const vfi = key.vlanId().value();
  QTRACE(egrVlanXlateTrace(), 3,
         "addEgrVlanXlateDvpVfi"
             << ", intf: " << intf << ", vfi: " << vfi << ", Dvp: " << dvp << ", outVlanId: " << outVlanId);
  BLINKLOG(3, "addEgrVlanXlateDvpVfi Intf: %s Vfi:%u Deletion: %d Dvp: %u OutVlanId: %u", intf.stringValue(),
           unsigned(vfi), 0, dvp, unsigned(outVlanId));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId portId(64, 1023);
  KeldaCentral::KeldaLag lag(-1);
  if (!fcsd() || !getKeldaPort(intf, portType, portId, lag, *fcsd())) {
    QTRACE(egrVlanXlateTrace(), 3,
           "addEgrVlanXlateDvpVfi"
               << " intf " << intf << " doesn't exist any more");
    BLINKLOG(3, "addEgrVlanXlateDvpVfi intf doesn't exist any more: %s", intf.stringValue());
    return;
  }
  bool const frontPanel = portType == PortType::fpPort && !portId.isNull();
  QTRACE(egrVlanXlateTrace(), 3,
         "addEgrVlanXlateDvpVfi"
             << "Intf " << intf << " Port " << (frontPanel ? portId.port : 0) << " mod "
             << (frontPanel ? portId.module : 0) << " vlan " << vfi);
  auto const statusIs = [&](hwProgramStatusType s) {
    egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusIs(EgrPortVlanXlateStatus(key, s, outVlanId));
  };
  // An interface without the virtual port (65535), and a chip type without the entry's vfi field, get no
  // entry: the request fails until the port exists.
  if (dvp > kDvpMax || fapType() != 4) {
    QTRACE(egrVlanXlateTrace(), 1,
           "addEgrVlanXlateDvpVfi"
               << " intf " << intf << " vfi " << vfi << " dvp " << dvp << " chip type " << fapType()
               << ": nothing placed");
    statusIs(vlanXlateFailure_);
    return;
  }
  EgrVlanXlateHashInput const in = hashInput(
      "getEgrVlanXlateDvpVfiHash", egrVlanXlateDvpVfiKey(fapType(), static_cast<U16>(dvp), vfi), keyShift());
  // One module's refusal fails the whole request, yet the loop goes on and the entries placed on
  // other modules remain.
  bool failed = false;
  for (KeldaCentral::ModId const m : modules()) {
    HashKey const k = hashKey(in, m);
    EgrVlanXlateDvpVfiParam p;
    p.moduleIdIs(m.value());
    p.entryIdIs(KeldaCentral::noEntryId);
    p.entryTypeIs(vlanXlateVfi);
    p.deletionIs(false);
    p.programHwIs(true);
    p.dvpIs(dvp);
    p.vfiIs(vfi);
    p.outVlanIdIs(outVlanId);
    p.tagActionProfilePtrIs(tagActionProfilePtr);
    egrVlanXlateDvpVfiHashParamIs(k, p);
    if (!place(m, k)) failed = true;
  }
  statusIs(failed ? vlanXlateFailure_ : vlanXlateSuccess_);
}

// The record is found by virtual port and VFI, so dvp must be the one the entry was placed under,
// which after a membership change is the old one. Removes the request's status as well, whether or
// not a record was found.
void EgrVlanXlateManager::deleteEgrVlanXlateDvpVfi(PvKey const& key, Qit::U32 dvp) {
  Nexo::IntfId const& intf = key.intfId();
  QTRACE(egrVlanXlateTrace(), 3,
         "deleteEgrVlanXlateDvpVfi"
             << ", intf: " << intf << ", vlan: " << key.vlanId().value() << ", dvp: " << dvp);
  BLINKLOG(3, "deleteEgrVlanXlateDvpVfi Intf: %s Deletion: %d Vlan:%u", intf.stringValue(), 1,
           unsigned(key.vlanId().value()));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  DvpVfiKey const idKey(dvp, key.vlanId().value());
  if (Qit::Ptr<HashTableEntryIdDir> const r = dvpVfiEntryIdDir(idKey)) {
    withdrawPlacements(r);
    dvpVfiEntryIdDirDel(idKey);
  }
  egrPortVlanXlateStatusDir()->egrPortVlanXlateStatusDel(key);
}

void EgrVlanXlateManager::moveDvpVfiEntry(char const* who, PvKey const& key, Qit::U32 oldDvp,
                                          Qit::U32 newDvp) {
  // Callers check first that the request exists. Without it the new entry would be built from an
  // empty configuration.
  EgrPortVlanXlateConfig const config = egrPortVlanXlateConfigDir()->egrPortVlanXlateConfig(key);
  Qit::U32 const profile = config.tunnel() ? defaultEvtapDot1qEntryId : defaultEvtapEntryId;
  // The delete has to come first. Both calls work on the status of the same key, so in the
  // opposite order the delete would erase the status the add had just written.
  deleteEgrVlanXlateDvpVfi(key, oldDvp);
  addEgrVlanXlateDvpVfi(key, newDvp, config.outVlanId().value(), profile);
  if (Qit::Ptr<EgrVlanXlateDvpVlanStatusDir> const flags = egrVlanXlateDvpVlanStatusDir()) {
    // The flag moves along with the entry. If it stayed on the old virtual port, the next change
    // of the VLAN would find that port again and try to move an entry that is no longer there.
    flags->egrVlanXlateDvpVlanStatusDel(VpVlanKey(oldDvp, key.vlanId()));
    flags->egrVlanXlateDvpVlanStatusIs(VpVlanKey(newDvp, key.vlanId()), true);
  }
  QTRACE(egrVlanXlateTrace(), 2,
         who << "oldDvp: " << oldDvp << " entry deleted, newDvp: " << newDvp << " entry inserted");
}

namespace {

// The flags of one VLAN, taken before the moves change the collection.
std::vector<Qit::U32> flagsOf(Qit::Ptr<EgrVlanXlateDvpVlanStatusDir> const& flags, Bridging::VlanId vlan) {
  std::vector<Qit::U32> out;
  if (!flags) return out;
  // The flags are keyed by virtual port and VLAN together, so finding those of one VLAN takes a
  // pass over the whole collection.
  for (auto it = flags->egrVlanXlateDvpVlanStatusIteratorConst(); it; ++it) {
    if (it.key().vlanId() == vlan) out.push_back(it.key().vp());
  }
  return out;
}

}  // namespace

// Works from the flags back to the interfaces. For each flagged virtual port of the VLAN it finds
// the interface, asks which virtual port its membership calls for now, and moves the entry if they
// differ. Example: flag 5 belongs to an interface that has become tagged and whose tagged port is
// 9, so the entry goes from 5 to 9.
void EgrVlanXlateManager::handleVlanChangeEgrVlanXlate(Qit::U16 vlanValue) {
  Bridging::VlanId const vlan(vlanValue);
  Qit::Ptr<Bridging::VlanStatus> const status = vlanStatusDir() ? vlanStatusDir()->vlanStatus(vlan) : nullptr;
  // A VLAN without a status is not handled here: its entries and flags stay untouched.
  if (!status || !fcsd()) return;
  for (Qit::U32 const p : flagsOf(egrVlanXlateDvpVlanStatusDir(), vlan)) {
    Nexo::IntfId const intf = fcsd()->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(static_cast<U16>(p)));
    Bridging::VlanPortStatus const ps = status->vlanPortStatus(intf);
    // A flag whose interface is no member (any more) is left as it is; the flags after it are examined.
    if (!ps.member()) continue;
    bool tagged = false;
    Qit::U32 const d = membershipVp(intf, vlan, tagged);
    if (d == p) continue;
    QTRACE(egrVlanXlateTrace(), 2,
           "handleVlanChangeEgrVlanXlate"
               << " oldDvp: " << p << " newDvp: " << d);
    PvKey const key(intf, vlan);
    if (!egrPortVlanXlateConfigDir() || !egrPortVlanXlateConfigDir()->egrPortVlanXlateConfig(key)) continue;
    moveDvpVfiEntry("handleVlanChangeEgrVlanXlate", key, p, d);
  }
}

void EgrVlanXlateManager::handleVlanChangeEgrVlanXlate() {
  QTRACE(egrVlanXlateTrace(), 8, "handleVlanChangeEgrVlanXlate");
  if (!initialized() || !vlanStatusDir()) return;
  std::vector<Bridging::VlanId> vlans;
  // The VLAN numbers are gathered first, so no iterator over the VLAN statuses is open while
  // entries are being moved.
  for (auto it = vlanStatusDir()->vlanStatusIteratorConst(); it; ++it) vlans.push_back(it.key());
  for (Bridging::VlanId const v : vlans) handleVlanChangeEgrVlanXlate(v.value());
}

// Does the same for a single interface, starting from its two possible virtual ports. With native
// 5 and tagged 9 on a member that is now tagged, d is 9: a flag 5 is moved to 9, a flag 9 is
// already right, and a flag 7 belongs to neither port and is skipped. An interface without a
// request, or no longer a member, is left as it is.
void EgrVlanXlateManager::handleVlanPortChangeEgrVlanXlate(Bridging::VlanId vlanId,
                                                           Nexo::IntfId const& intf) {
  if (!fcsd()) return;
  Qit::U32 const t = U16(fcsd()->keldaIntfToVirtualPortTagged(intf));
  Qit::U32 const n = U16(fcsd()->keldaIntfToVirtualPortNative(intf));
  Bridging::VlanId const vlan(vlanId.value());
  PvKey const key(intf, vlan);
  if (!egrPortVlanXlateConfigDir() || !egrPortVlanXlateConfigDir()->egrPortVlanXlateConfig(key)) return;
  Qit::Ptr<Bridging::VlanStatus> const status = vlanStatusDir() ? vlanStatusDir()->vlanStatus(vlan) : nullptr;
  if (!status || !status->vlanPortStatus(intf).member()) return;
  Qit::U32 const d = status->vlanPortStatus(intf).mode() == Bridging::vlanPortTagged ? t : n;
  for (Qit::U32 const p : flagsOf(egrVlanXlateDvpVlanStatusDir(), vlan)) {
    if ((p != n && p != t) || p == d) continue;
    QTRACE(egrVlanXlateTrace(), 2,
           "handleVlanPortChangeEgrVlanXlate"
               << " oldDvp: " << p << " newDvp " << d);
    moveDvpVfiEntry("handleVlanPortChangeEgrVlanXlate", key, p, d);
  }
}

// ---- VFI to VNI translations ----

void EgrVlanXlateManager::handleEgrVlanXlateVfiToVni(Qit::U32 vfi) {
  // A VFI beyond the entry's 13-bit field names no VLAN: refused before anything is built.
  if (vfi > kVfiMax) {
    QTRACE(egrVlanXlateTrace(), 1,
           "handleEgrVlanXlateVfiToVni"
               << " vfi " << vfi << " does not fit the entry: ignored");
    return;
  }
  // The key consists of the VFI alone and the VNI is part of the contents. A changed VNI therefore
  // keeps its key and slot, and needs a rewrite but no withdrawal.
  EgrVlanXlateHashInput const in = hashInput(
      "getEgrVlanXlateVfiToVniHash", egrVlanXlateVxlanVfiKey(fapType(), static_cast<U16>(vfi)), keyShift());
  EgrVlanXlateVxlanVfiConfig const config = egrVlanXlateVfiConfigDir()
                                                ? egrVlanXlateVfiConfigDir()->egrVlanXlateVxlanVfiConfig(vfi)
                                                : EgrVlanXlateVxlanVfiConfig();
  bool const absent = !config;
  Vxlan::Vni const vni = config.vni();
  BLINKLOG(3, "handleEgrVlanXlateVfiToVni Vfi: %u, Vni: %u, deletion: %d", vfi, vni.value(), int(absent));
  if (!absent) {
    QTRACE(egrVlanXlateTrace(), 3,
           "handleEgrVlanXlateVfiToVni"
               << " adding vfi to vni mapping --- "
               << "vfi " << vfi << " vni " << vni.value());
    for (KeldaCentral::ModId const m : modules()) {
      HashKey const k = hashKey(in, m);
      // Asked per module, since the mapping may be held on some modules and still be missing on
      // others. Those that hold it are at most rewritten, the rest get a new placement.
      Qit::Ptr<HashTableEntryIdDir> const ids = vfiEntryIdDir(vfi);
      if (ids && ids->entryId(m) != KeldaCentral::noEntryId) {
        // Held already: rewritten in place when the VNI changed.
        if (egrVxlanVfiHashParamIteratorConst().isMemberOf(k) && !(egrVxlanVfiHashParam(k).vni() == vni)) {
          EgrVlanXlateVxlanVfiParam p = egrVxlanVfiHashParam(k);
          p.vniIs(vni);
          // Example: the VNI of a VFI goes from 5000 to 6000. The new value is stored first,
          // because the status handler called next reads the stored parameters for what it posts;
          // called before, it would find 5000. With an equal VNI this block is skipped and nothing
          // is posted.
          egrVxlanVfiHashParamIs(k, p);
          handleHashModuleStatus(k);
        }
        continue;
      }
      EgrVlanXlateVxlanVfiParam p;
      p.moduleIdIs(m.value());
      p.entryIdIs(KeldaCentral::noEntryId);
      p.entryTypeIs(vxlanVfi);
      p.deletionIs(false);
      p.programHwIs(false);
      p.vfiIs(vfi);
      p.vniIs(vni);
      egrVxlanVfiHashParamIs(k, p);
      place(m, k);
    }
    egrVlanXlateVfiStatusDir()->egrVlanXlateVxlanVfiStatusIs(EgrVlanXlateVxlanVfiStatus(vfi, true));
    return;
  }
  QTRACE(egrVlanXlateTrace(), 3,
         "handleEgrVlanXlateVfiToVni"
             << " deleting vfi to vni mapping --- "
             << "vfi " << vfi);
  if (Qit::Ptr<HashTableEntryIdDir> const ids = vfiEntryIdDir(vfi)) {
    // Takes the entries off the modules named in the record, which is deleted after that. The
    // status below goes even if no record was found.
    withdrawPlacements(ids);
    vfiEntryIdDirDel(vfi);
  }
  egrVlanXlateVfiStatusDir()->egrVlanXlateVxlanVfiStatusDel(vfi);
}

void EgrVlanXlateManager::handleEgrVlanXlateVfiToVni() {
  QTRACE(egrVlanXlateTrace(), 8, "handleEgrVlanXlateVfiToVni");
  if (!initialized() || !egrVlanXlateVfiConfigDir()) return;
  for (auto it = egrVlanXlateVfiConfigDir()->egrVlanXlateVxlanVfiConfigIteratorConst(); it; ++it)
    handleEgrVlanXlateVfiToVni(it.key());
}

}  // namespace KeldaL2
