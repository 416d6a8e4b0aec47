// The egress VLAN translation manager's frame: construction and its reactors, the per-module hash tables,
// the one-time start, the warm-restart clean-up, the port-group ids, and the parameter records it posts.
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"

#include <string>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManagerReactors.h"
#include "vlanxlatemgr/KeldaL2XlateManagerShared.h"
#include "vlanxlatemgr/KeldaL2XlatePlacementCore.h"

namespace KeldaL2 {

// The plain inputs and the status collections are stored before the configuration collections, so
// whatever a configuration reactor calls finds its outputs in place. The start comes last because
// it reads all of them.
EgrVlanXlateManager::EgrVlanXlateManager(EgrVlanXlateManagerInputs const& in) {
  fcsdIs(in.fcsd);
  tblSizeIs(in.tblSize);
  keyShiftIs(in.keyShift);
  egrVlanXlateVfiStatusDirIs(in.egrVlanXlateVfiStatusDir);
  egrPortVlanXlateStatusDirIs(in.egrPortVlanXlateStatusDir);
  egrVxlanVlanXlateStatusDirIs(in.egrVxlanVlanXlateStatusDir);
  egrVlanXlateDvpVlanStatusDirIs(in.egrVlanXlateDvpVlanStatusDir);
  egrPortToPgIdIs(in.egrPortToPgId);
  vlanSvpStatusDirIs(in.vlanSvpStatusDir);
  // Creating a reactor replays nothing.
  if (in.egrVlanXlateVfiConfigDir) egrVlanXlateVfiConfigDirIs(in.egrVlanXlateVfiConfigDir);
  // A null configuration collection is skipped, which leaves the manager without a reactor for
  // that kind of request.
  if (in.vlanXlateSvpConfigDir) vlanXlateSvpConfigDirIs(in.vlanXlateSvpConfigDir);
  if (in.egrPortVlanXlateConfigDir) egrPortVlanXlateConfigDirIs(in.egrPortVlanXlateConfigDir);
  if (in.vlanStatusDir) vlanStatusDirIs(in.vlanStatusDir);
  if (in.vlanSvpConfigDir) vlanSvpConfigDirIs(in.vlanSvpConfigDir);
  multichipIs(in.multichip);
  subIntfHwReady_ = false;
  // handleInitialized returns early once this flag is true, so it has to be false before the call
  // below.
  initializedIs(false);
  vlanXlateReactors::syncVlanStatusReactors(*this);
  // With no command ring manager yet, this call only traces and returns. The manager then stays
  // uninitialized until handleInitialized is called again.
  handleInitialized();
}

Qit::Ptr<EgrVlanXlateManager> EgrVlanXlateManager::EgrVlanXlateManagerIs(
    EgrVlanXlateManagerInputs const& in) {
  // The manager is held by a counted pointer before its notifications are turned on. The start
  // made inside the constructor has therefore already run by then.
  Qit::Ptr<EgrVlanXlateManager> const m = new EgrVlanXlateManager(in);
  m->hasNotificationActiveIs(true);
  return m;
}

Qit::Ptr<EgrVlanXlateManager> EgrVlanXlateManager::EgrVlanXlateManagerIs(
    Qit::Ptr<Fcsd const> const& fcsd, Qit::U32 tblSize, Qit::U32 keyShift,
    Qit::Ptr<EgrVlanXlateVxlanVfiConfigDir const> const& egrVlanXlateVfiConfigDir,
    Qit::Ptr<EgrVlanXlateVxlanVfiStatusDir> const& egrVlanXlateVfiStatusDir,
    Qit::Ptr<VlanXlateSvpConfigDir const> const& vlanXlateSvpConfigDir,
    Qit::Ptr<EgrPortVlanXlateConfigDir const> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir> const& egrPortVlanXlateStatusDir,
    Qit::Ptr<EgrVxlanVlanXlateStatusDir> const& egrVxlanVlanXlateStatusDir,
    Qit::Ptr<Bridging::VlanStatusDir const> const& vlanStatusDir,
    Qit::Ptr<EgrVlanXlateDvpVlanStatusDir> const& egrVlanXlateDvpVlanStatusDir,
    Qit::Ptr<Kelda::KeldaPortToPgId> const& egrPortToPgId,
    Qit::Ptr<VlanSvpConfigDir const> const& vlanSvpConfigDir,
    Qit::Ptr<VlanSvpStatusDir> const& vlanSvpStatusDir, bool multichip) {
  // The braces fill the inputs by position, so this order must follow the fields of
  // EgrVlanXlateManagerInputs. `tblSize` and `keyShift` have the same type, and swapping them
  // would still compile.
  return EgrVlanXlateManagerIs(EgrVlanXlateManagerInputs{
      fcsd, tblSize, keyShift, egrVlanXlateVfiConfigDir, egrVlanXlateVfiStatusDir, vlanXlateSvpConfigDir,
      egrPortVlanXlateConfigDir, egrPortVlanXlateStatusDir, egrVxlanVlanXlateStatusDir, vlanStatusDir,
      egrVlanXlateDvpVlanStatusDir, egrPortToPgId, vlanSvpConfigDir, vlanSvpStatusDir, multichip});
}

EgrVlanXlateManager::~EgrVlanXlateManager() {
  qitDoZombieReactors(true);
  // A reactor can live on while something else holds a reference to it. Each one loses its pointer
  // to the manager before the collections are let go, so a late notification cannot reach a
  // destroyed object.
  if (auto const& r = egrVlanXlateVfiConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanXlateSvpConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = egrPortVlanXlateConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanStatusDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanSvpConfigDirReactor()) r->managerIs(nullptr);
  for (auto it = hashModuleStatusIteratorConst(); it; ++it) it.value()->managerIs(nullptr);
  for (auto it = vlanStatusIteratorConst(); it; ++it) it.value()->managerIs(nullptr);
  // The collections are released only after the reactors are detached, so nothing that this
  // release triggers comes back into the manager.
  egrVlanXlateVfiConfigDirIs(nullptr);
  vlanXlateSvpConfigDirIs(nullptr);
  egrPortVlanXlateConfigDirIs(nullptr);
  vlanStatusDirIs(nullptr);
  vlanSvpConfigDirIs(nullptr);
}

void EgrVlanXlateManager::hashModuleStatusIs(KeldaCentral::ModId modId,
                                             Qit::Ptr<KeldaCentral::HashEntryStatus> const& status) {
  vlanXlateReactors::hashModuleStatusUpkeep(*this, modId, status);
}

void EgrVlanXlateManager::vlanStatusIs(Qit::Ptr<Bridging::VlanStatus const> const& status) {
  // A null status carries no VLAN to file it under, so it is refused; a removal goes by VLAN id
  // through dropVlanStatus.
  if (!status) Qit::throwRangeException("vlanStatusIs: null VLAN status");
  vlanXlateReactors::vlanStatusUpkeep(*this, status);
}

void EgrVlanXlateManager::dropVlanStatus(Bridging::VlanId vlanId) {
  vlanXlateReactors::dropVlanStatusReactor(*this, vlanId);
}

std::vector<KeldaCentral::ModId> EgrVlanXlateManager::modules() const {
  return xlatePlacement::tableModules(*this);
}

// ---- modules ----

void EgrVlanXlateManager::handleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) {
  KeldaCentral::ModId const m = modInfo.modId();
  QTRACE(egrVlanXlateTrace(), 8,
         "handleModule"
             << " Mod: " << m.value());
  BLINKLOG(8, "handleModule Mod: %u", unsigned(m.value()));
  if (inserted) {
    // Recorded before the table is added and the placement passes run, so these can already tell a
    // fabric module from the others.
    fabricModIs(m, modInfo.isFabric());
    // An insertion without a removal first drops the ids of the old table, as a removal does: no record may
    // name a slot the new table never gave (a VFI would be skipped there, a withdrawal would find no key).
    if (hashTable(m)) dropModuleEntryIds(m);
    // The table must exist before the passes below, which offer the configured entries for
    // placement. Only the port pass is limited to the new module; the others take no module
    // argument.
    xlatePlacement::addModuleTable(*this, m);
    handleModuleEgrPortVlanXlate(m.value());
    handleEgrVlanXlateDvpToTransVlan();
    handleEgrVlanXlateVfiToVni();
    handleVlanChangeEgrVlanXlate();
    handleVlanSvp();
    return;
  }
  fabricModDel(m);
  // The ids go before the table does, so no record is left naming a slot in a table that is gone.
  dropModuleEntryIds(m);
  xlatePlacement::dropModuleTable(*this, m);
}

// Only the id held for this module is taken out of each record. The records themselves stay,
// because they may still hold ids for other modules.
void EgrVlanXlateManager::dropModuleEntryIds(KeldaCentral::ModId m) {
  for (auto it = vfiEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(m);
  for (auto it = egrPortVlanEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(m);
  for (auto it = dvpEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(m);
  for (auto it = dvpVfiEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(m);
}

// By name the module record is outside input: an insertion of a module the command ring keeps no table
// for is refused (its entries could never be posted); a removal of any module is safe, it finds nothing.
void EgrVlanXlateManager::byNameHandleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) {
  if (inserted) refuseModuleWithoutTable("handleModule", modInfo.modId().value(), "EGR_VLAN_XLATE");
  handleModule(modInfo, inserted);
}

// ---- start ----

void EgrVlanXlateManager::handleInitialized() {
  QTRACE(egrVlanXlateTrace(), 8, "handleInitialized");
  // Both conditions are checked before anything changes, so an early or repeated call has no
  // effect beyond its trace line.
  if (!cmdRingManager) {
    QTRACE(egrVlanXlateTrace(), 1, "Table managers not initialized yet");
    return;
  }
  if (initialized()) {
    QTRACE(egrVlanXlateTrace(), 1, "Egr vlan xlate manager already initialized");
    return;
  }
  // On a restart the old entries are deleted before the passes below place the configured ones. In
  // the opposite order the walk over valid slots would delete the new entries as well.
  if (restarting) reconstructFromShadow();
  initializedIs(true);
  // While this is false, port-group records are posted with their hardware flag off; the other
  // record kinds are posted with it on.
  subIntfHwReady_ = false;
  handleEgrPortVlanXlate();
  handleEgrVlanXlateDvpToTransVlan();
  handleEgrVlanXlateVfiToVni();
  handleVlanChangeEgrVlanXlate();
  // handlePortToPgId does nothing until initialized() is true, so it has to follow the flag set
  // above.
  handlePortToPgId();
}

// Empties the tables found at a restart by walking each module's shadow and posting a deletion for
// every valid slot, instead of matching old entries to the configuration.
void EgrVlanXlateManager::reconstructFromShadow() {
  QTRACE(egrVlanXlateTrace(), 8, "reconstructFromShadow");
  BLINKLOG(8, "reconstructFromShadow");
  if (!cmdRingManager) return;
  for (KeldaCentral::ModId const m : modules()) {
    Qit::Ptr<EgrVlanXlateShadowTable> const table = cmdRingManager->egrVlanXlateTable(m.value());
    if (!table) continue;
    // The cast serves the trace text alone. If the table is of another class the pointer is null
    // and the slot is still cleared.
    auto const* hw = dynamic_cast<EgrVlanXlateHwTable const*>(table.ptr());
    // Every valid slot gets the same VXLAN VFI deletion with VFI 0 and VNI 0, whatever kind of
    // entry it holds; only the module and the entry id differ between these records.
    for (Qit::U32 id = 0; id < tblSize(); ++id) {
      if (!table->isEntryValid(id)) continue;
      // Decoding and formatting an entry is work per slot, so it is skipped when the trace level
      // is quiet.
      if (hw != nullptr && !egrVlanXlateTrace().quietAt(1)) {
        std::string text;
        // An entry that cannot be decoded only changes the trace text. Without the catch, one such
        // entry would end the walk and leave the slots after it in place.
        try {
          text = hw->getParam(id).qitStrep();
        } catch (std::exception const& e) {
          text = std::string("(unreadable: ") + e.what() + ")";
        }
        QTRACE(egrVlanXlateTrace(), 1, "ModuleId: " << m.value() << "EntryId: " << id << " " << text);
      }
      table->updateValidEntryOnRestart(id, id);
      // The deletion names the module walked: the command ring programs the shadow and chip it names.
      postEgrVlanXlateVxlanVfiCommand(vxlanVfiRecord(m.value(), vxlanVfi, 0, Vxlan::Vni(0)), id, true);
    }
  }
}

// ---- port-group ids ----

bool EgrVlanXlateManager::modulePortGroups(Qit::U32 moduleId) const {
  // The chip attributes are found through the cached module information, so the caller must pass a
  // module that fcsd() knows.
  KeldaCentral::ModId const m(moduleId);
  QIT_ASSERT_TEXT(fcsd() && fcsd()->modInfoCacheIteratorConst().isMemberOf(m), "modInfo");
  return KeldaCentral::keldaAttributes()->chip(fcsd()->modInfoCache(m).chipInfo)->portGroups();
}

// Returns the port-group id of a port and keeps its reference count. With `ops` 0 it only looks,
// with 2 it drops a reference, and with any other value it takes one; a result of 0 means no id.
// On a fresh module, taking port 5 twice gives id 1 both times with a count of 2. The first drop
// leaves the mapping, and the second removes it and frees bit 1.
Qit::U32 EgrVlanXlateManager::portToPgIdMapping(Qit::U32 moduleId, Qit::U32 port, Qit::U32 ops) {
  KeldaCentral::ModId const m(moduleId);
  // Ports are limited to 10 bits: 1023 is accepted and 1024 throws, before the narrowing cast to
  // 16 bits below.
  if (port > 0x3ff) Qit::throwRangeException("U10::value < 0 or > 0x03ff not allowed");
  QTRACE(egrVlanXlateTrace(), 5,
         "portToPgIdMapping"
             << " modId: " << moduleId << ", port: " << port << ", Operation: " << ops);
  QIT_ASSERT_TEXT(egrPortToPgId(), "egrPortToPgId");
  KeldaCentral::KeldaModPort const key(m.value(), static_cast<std::uint16_t>(port));
  Kelda::KeldaPgid mapping = egrPortToPgId()->keldaPortToPgId(key);
  // A missing mapping reads as the default KeldaPgid, so this comparison is the test for presence.
  if (!(mapping == Kelda::KeldaPgid())) {
    Qit::U32 const n = mapping.id();
    if (ops == 0) return n;
    if (ops == 2) {
      QIT_ASSERT_TEXT(n != 0, "pgId");
      mapping.refCountDec(1);
      // `mapping` is a local copy, so the lowered count has to be written back. At zero the
      // mapping is deleted instead, and the id becomes free.
      if (mapping.refCount() > 0) {
        egrPortToPgId()->keldaPortToPgIdIs(key, mapping);
        return n;
      }
      egrPortToPgId()->keldaPortToPgIdDel(key);
      // A mapping the start's clean-up left behind may have no bitmap (or a smaller one): nothing to clear.
      if (Qit::Ptr<Kest::Bitmap> const b = pgIdBitmap(m); b && n < b->size()) {
        b->clearBit(n);
        // Bit 0 is not handed out, so only bits from 1 up count as in use. When none is left the
        // bitmap is dropped, and the next request for an unmapped port sizes a new one from the
        // chip.
        if (b->size() < 2 || b->numBitsInSetStateInRange(1, b->size() - 1) == 0) pgIdBitmapDel(m);
      }
      return n;
    }
    // The port already has an id, so another user shares it and only the count rises.
    mapping.refCountInc(1);
    egrPortToPgId()->keldaPortToPgIdIs(key, mapping);
    return n;
  }
  // The bitmap is created on the first request for an unmapped port of the module, which is when
  // the module information becomes necessary.
  Qit::Ptr<Kest::Bitmap> bitmap = pgIdBitmap(m);
  if (!bitmap) {
    QIT_ASSERT_TEXT(fcsd() && fcsd()->modInfoCacheIteratorConst().isMemberOf(m), "modInfo");
    KeldaCentral::ChipInfo const& chip = fcsd()->modInfoCache(m).chipInfo;
    Qit::U32 limit = KeldaCentral::keldaAttributes()->chip(chip)->portGroupLimit();
    // The entry's port-group field holds 8 bits on chip type 2 and 7 on the others.
    Qit::U32 const field = KeldaCentral::getChipType(chip.chipModel) == 2 ? 0xff : 0x7f;
    // The id must fit the entry's field or it would be cut off. A chip limit of 256 becomes 255 on
    // chip type 2 and 127 on the others.
    if (limit > field) limit = field;
    // One bit more than the limit, because bit 0 stays unused: a limit of 127 gives 128 bits and
    // the ids 1 to 127.
    bitmap = Kest::bitmapFactory(m.value(), limit + 1, Kest::HBitmap::stateClear);
    pgIdBitmapIs(m, bitmap);
  }
  // A bitmap of fewer than two bits has no id to give, and the test also keeps the range from
  // running backwards. Otherwise the lowest free id is taken, so freed ids are reused first.
  Qit::I64 const free = bitmap->size() < 2
                            ? -1
                            : bitmap->findClearBitInRange(1, bitmap->size() - 1, Kest::HBitmap::preferLowest);
  // With all ids in use the result is 0 and no mapping is stored, so a later call for the same
  // port searches again.
  if (free < 0) return 0;
  Qit::U32 const n = static_cast<Qit::U32>(free);
  // Dropping a port that has no mapping changes no count and reports no id.
  if (ops == 2) return 0;
  // A look at an unmapped port returns the id it would get now without reserving it, so two
  // unmapped ports can be shown the same number.
  if (ops == 0) return n;
  // The bit is set along with the new mapping; otherwise the next unmapped port would be given the
  // same id.
  bitmap->setBit(n);
  egrPortToPgId()->keldaPortToPgIdIs(key, Kelda::KeldaPgid(n, 1));
  return n;
}

void EgrVlanXlateManager::handlePortToPgId() {
  QTRACE(egrVlanXlateTrace(), 8, "handlePortToPgId");
  if (!initialized() || !egrPortToPgId()) return;
  // The current mapping is deleted and the iterator then advanced, so the loop depends on an
  // iterator that survives the removal of its element.
  for (auto it = egrPortToPgId()->keldaPortToPgIdIterator(); it; ++it)
    egrPortToPgId()->keldaPortToPgIdDel(it);
}

// ---- posts ----

void EgrVlanXlateManager::sendPortGroupRecord(EgrVlanXlateParam const& p, KeldaCentral::EntryId id,
                                              bool deletion, Qit::U32 group) {
  // The changes go into a copy, so the caller's record keeps its port and its key.
  EgrVlanXlateParam r = p;
  r.entryIdIs(id);
  r.deletionIs(deletion);
  r.programHwIs(subIntfHwReady_);
  // The key serves to count references in postPortGroupEntry, which reads it from its own record;
  // the posted record carries the default key.
  r.pvKeyIs(PvKey());
  // Until this line the field holds the port number. Now it holds the group id, or still the port
  // on a module without port groups.
  r.portGroupIdIs(group);
  QTRACE(egrVlanXlateTrace(), 3, "postEgrVlanXlateCommand" << r.qitStrep());
  cmdRingManager->postEgrVlanXlateCommand(r);
}

// Holds at most one port-group reference per entry key and module, however often the entry is
// written. Say a key is first written to slot 4 and takes a reference. Writing it to slot 9 and
// clearing slot 4 with `moved` set both just look the id up, and the final clear drops the
// reference.
void EgrVlanXlateManager::postPortGroupEntry(EgrVlanXlateParam const& p, KeldaCentral::EntryId id,
                                             bool deletion, bool moved) {
  Qit::U32 const moduleId = p.moduleId();
  Qit::U32 const port = p.portGroupId();
  BLINKLOG(3, "postEgrVlanXlateCommand Mod: %u, Port: %u, vlan: %u, deletion: %d, entryId : %d", moduleId,
           port, unsigned(p.vlanId().value()), int(deletion), int(id));
  KeldaCentral::ModId const m(moduleId);
  // On a module without port groups the port number itself goes into the record.
  Qit::U32 group = port;
  if (modulePortGroups(m.value())) {
    Qit::U32 ops = 0;
    auto const held = std::make_pair(p.pvKey(), moduleId);
    if (!deletion) {
      // The insertion succeeds only for a key and module not yet held, so a rewrite keeps `ops` at
      // 0 and does not raise the count again.
      if (pgRefs_.emplace(held, port).second) ops = 1;
    } else if (!moved && pgRefs_.erase(held) != 0) {
      // Reached only if a held reference was really erased, so clearing the same entry twice
      // cannot take away a reference that belongs to another entry on the port.
      ops = 2;
    }
    group = portToPgIdMapping(moduleId, port, ops);
  }
  sendPortGroupRecord(p, id, deletion, group);
}

// The port is stored in the port-group field and turned into a group id only when the record is
// posted. Entry id, deletion and hardware flags are also filled in then.
EgrVlanXlateParam portGroupRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, Qit::U32 port,
                                  Bridging::VlanId vlanId, Bridging::VlanIdOrNone iVlanId, Qit::U16 outVlanId,
                                  Qit::U32 tagActionProfilePtr) {
  EgrVlanXlateParam p;
  p.moduleIdIs(moduleId);
  p.entryTypeIs(entryType);
  p.portGroupIdIs(port);
  p.vlanIdIs(vlanId);
  p.innerVlanIdIs(iVlanId);
  p.outVlanIdIs(outVlanId);
  p.tagActionProfilePtrIs(tagActionProfilePtr);
  return p;
}

void EgrVlanXlateManager::postEgrVlanXlateCommand(EgrVlanXlateParam const& record, KeldaCentral::EntryId eId,
                                                  bool deletion) {
  Qit::U32 const moduleId = record.moduleId();
  Qit::U32 const port = record.portGroupId();
  BLINKLOG(3, "postEgrVlanXlateCommand Mod: %u, Port: %u, vlan: %u, deletion: %d, entryId : %d", moduleId,
           port, unsigned(record.vlanId().value()), int(deletion), int(eId));
  KeldaCentral::ModId const m(moduleId);
  // Called by name: a reference taken per write and dropped per clear.
  Qit::U32 group = port;
  // These references are not entered in `pgRefs_`, so dropPortGroupRefs does not release them: two
  // writes need two clears.
  if (modulePortGroups(m.value())) group = portToPgIdMapping(moduleId, port, deletion ? 2 : 1);
  sendPortGroupRecord(record, eId, deletion, group);
}

void EgrVlanXlateManager::postEgrVlanXlateCommand(KeldaCentral::EntryId eId, EgrVlanXlateType entryType,
                                                  Qit::U32 moduleId, Qit::U32 port, Bridging::VlanId vlanId,
                                                  Bridging::VlanIdOrNone iVlanId, Qit::U16 outVlanId,
                                                  Qit::U32 tagActionProfilePtr, bool deletion) {
  postEgrVlanXlateCommand(
      portGroupRecord(moduleId, entryType, port, vlanId, iVlanId, outVlanId, tagActionProfilePtr), eId,
      deletion);
}

void EgrVlanXlateManager::dropPortGroupRefs(PvKey const& key) {
  // The map is ordered by key and then by module, so starting from module 0 finds the first entry
  // of this key, and the walk ends at the first other key.
  for (auto it = pgRefs_.lower_bound(std::make_pair(key, Qit::U32(0)));
       it != pgRefs_.end() && it->first.first == key;) {
    // The stored port is the one the reference was taken for, so the release reaches the right
    // mapping without asking the configuration. It comes before the erase because it reads the
    // entry.
    portToPgIdMapping(it->first.second, it->second, 2);
    it = pgRefs_.erase(it);
  }
}

EgrVlanXlateDvpParam dvpRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, DvpVlanKey const& dvKey,
                               Qit::U16 outVlanId, Qit::U16 newIvid, Qit::U32 tagActionProfilePtr,
                               bool vlanSvp) {
  EgrVlanXlateDvpParam p;
  p.moduleIdIs(moduleId);
  p.entryTypeIs(entryType);
  p.dvpIs(dvKey.dvp());
  p.vlanIdIs(Bridging::VlanId(dvKey.vlanId().value()));
  p.outVlanIdIs(outVlanId);
  p.newIvidIs(newIvid);
  p.tagActionProfilePtrIs(tagActionProfilePtr);
  p.vlanSvpIs(vlanSvp);
  return p;
}

EgrVlanXlateDvpVfiParam dvpVfiRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, DvpVfiKey const& key,
                                     Qit::U16 outVlanId, Qit::U32 tagActionProfilePtr) {
  EgrVlanXlateDvpVfiParam p;
  p.moduleIdIs(moduleId);
  p.entryTypeIs(entryType);
  p.programHwIs(true);
  p.dvpIs(key.dvp());
  p.vfiIs(key.vfi());
  p.outVlanIdIs(outVlanId);
  p.tagActionProfilePtrIs(tagActionProfilePtr);
  return p;
}

// Also builds the restart deletions, where VFI and VNI are 0 and the entry id added at posting
// picks the slot.
EgrVlanXlateVxlanVfiParam vxlanVfiRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, Qit::U32 vfi,
                                         Vxlan::Vni vni) {
  EgrVlanXlateVxlanVfiParam p;
  p.moduleIdIs(moduleId);
  p.entryTypeIs(entryType);
  p.vfiIs(vfi);
  p.vniIs(vni);
  return p;
}

void EgrVlanXlateManager::postEgrVlanXlateDvpCommand(EgrVlanXlateDvpParam const& record,
                                                     KeldaCentral::EntryId entryId, bool deletion) {
  BLINKLOG(3, "postEgrVlanXlateDvpCommand Mod: %u, Dvp: %u, vlan: %u, deletion: %d, entryId : %d",
           record.moduleId(), record.dvp(), unsigned(record.vlanId().value()), int(deletion), int(entryId));
  EgrVlanXlateDvpParam p = record;
  p.entryIdIs(entryId);
  p.deletionIs(deletion);
  // Set regardless of `subIntfHwReady_`, unlike the port-group records, so these entries do not
  // wait for the sub-interfaces.
  p.programHwIs(true);
  p.pvKeyIs(PvKey());
  QTRACE(egrVlanXlateTrace(), 3, "postEgrVlanXlateDvpCommand" << p.qitStrep());
  cmdRingManager->postEgrVlanXlateDvpCommand(p);
}

void EgrVlanXlateManager::postEgrVlanXlateDvpCommand(KeldaCentral::EntryId entryId,
                                                     EgrVlanXlateType entryType, Qit::U32 moduleId,
                                                     DvpVlanKey const& dvKey, Qit::U16 outVlanId,
                                                     Qit::U16 newIvid, Qit::U32 tagActionProfilePtr,
                                                     bool vlanSvp, bool deletion) {
  postEgrVlanXlateDvpCommand(
      dvpRecord(moduleId, entryType, dvKey, outVlanId, newIvid, tagActionProfilePtr, vlanSvp), entryId,
      deletion);
}

void EgrVlanXlateManager::postEgrVlanXlateVxlanVfiCommand(EgrVlanXlateVxlanVfiParam const& record,
                                                          KeldaCentral::EntryId entryId, bool deletion) {
  BLINKLOG(3, "postEgrVlanXlateVxlanVfiCommand Mod: %u, Vfi: %u, Vni: %u, Delete: %d", record.moduleId(),
           record.vfi(), record.vni().value(), int(deletion));
  EgrVlanXlateVxlanVfiParam p = record;
  p.entryIdIs(entryId);
  p.deletionIs(deletion);
  p.programHwIs(true);
  QTRACE(egrVlanXlateTrace(), 3, "postEgrVlanXlateVxlanVfiCommand" << p.qitStrep());
  cmdRingManager->postEgrVlanXlateVxlanVfiCommand(p);
}

void EgrVlanXlateManager::postEgrVlanXlateVxlanVfiCommand(KeldaCentral::EntryId entryId,
                                                          EgrVlanXlateType entryType, Qit::U32 moduleId,
                                                          Qit::U32 vfi, Vxlan::Vni vni, bool deletion) {
  postEgrVlanXlateVxlanVfiCommand(vxlanVfiRecord(moduleId, entryType, vfi, vni), entryId, deletion);
}

void EgrVlanXlateManager::postEgrVlanXlateDvpVfiCommand(EgrVlanXlateDvpVfiParam const& record,
                                                        KeldaCentral::EntryId entryId, bool deletion) {
  BLINKLOG(3, "postEgrVlanXlateDvpVfiCommand Mod: %u, Dvp: %u, vfi: %u, deletion: %d, entryId : %d",
           record.moduleId(), record.dvp(), unsigned(record.vfi()), int(deletion), int(entryId));
  EgrVlanXlateDvpVfiParam p = record;
  p.entryIdIs(entryId);
  p.deletionIs(deletion);
  p.programHwIs(true);
  QTRACE(egrVlanXlateTrace(), 3, "postEgrVlanXlateDvpVfiCommand" << p.qitStrep());
  cmdRingManager->postEgrVlanXlateDvpVfiCommand(p);
}

void EgrVlanXlateManager::postEgrVlanXlateDvpVfiCommand(KeldaCentral::EntryId entryId,
                                                        EgrVlanXlateType entryType, Qit::U32 moduleId,
                                                        DvpVfiKey const& key, Qit::U16 outVlanId,
                                                        Qit::U32 tagactionprofileptr, bool deletion) {
  postEgrVlanXlateDvpVfiCommand(dvpVfiRecord(moduleId, entryType, key, outVlanId, tagactionprofileptr),
                                entryId, deletion);
}

namespace {

constexpr char const* kEgrTable = "EGR_VLAN_XLATE";

}  // namespace

void EgrVlanXlateManager::refuseModuleWithoutInfo(char const* op, Qit::U32 moduleId) const {
  // The range is tested first, so a ModId is built only from a number within its bounds. A null
  // fcsd() counts as no information and ends in the throw as well.
  if (moduleId <= KeldaCentral::ModId::null() && fcsd() &&
      fcsd()->modInfoCacheIteratorConst().isMemberOf(KeldaCentral::ModId(moduleId)))
    return;
  Qit::throwRangeException(std::string(op) + ": module " + std::to_string(moduleId) +
                           " has no module information");
}

void EgrVlanXlateManager::byNamePostEgrVlanXlateCommand(PostEgrVlanXlateArgs const& args) {
  auto const& [eId, entryType, moduleId, port, vlanId, iVlanId, outVlanId, tagActionProfilePtr, deletion] =
      args.values;
  refuseModuleWithoutTable("postEgrVlanXlateCommand", moduleId, kEgrTable);
  // The port-group lookup asserts that the module's information is cached, so a module without it
  // is turned away here with a range error first.
  refuseModuleWithoutInfo("postEgrVlanXlateCommand", moduleId);
  postEgrVlanXlateCommand(
      portGroupRecord(moduleId, entryType, port, vlanId, iVlanId, outVlanId, tagActionProfilePtr), eId,
      deletion);
}

void EgrVlanXlateManager::byNamePostEgrVlanXlateDvpCommand(PostEgrVlanXlateDvpArgs const& args) {
  auto const& [entryId, entryType, moduleId, dvKey, outVlanId, newIvid, tagActionProfilePtr, vlanSvp,
               deletion] = args.values;
  // The table check is enough here, since this path converts no port to a group and does not read
  // the module information.
  refuseModuleWithoutTable("postEgrVlanXlateDvpCommand", moduleId, kEgrTable);
  postEgrVlanXlateDvpCommand(
      dvpRecord(moduleId, entryType, dvKey, outVlanId, newIvid, tagActionProfilePtr, vlanSvp), entryId,
      deletion);
}

void EgrVlanXlateManager::byNamePostEgrVlanXlateVxlanVfiCommand(KeldaCentral::EntryId entryId,
                                                                EgrVlanXlateType entryType, Qit::U32 moduleId,
                                                                Qit::U32 vfi, Vxlan::Vni vni, bool deletion) {
  refuseModuleWithoutTable("postEgrVlanXlateVxlanVfiCommand", moduleId, kEgrTable);
  postEgrVlanXlateVxlanVfiCommand(entryId, entryType, moduleId, vfi, vni, deletion);
}

void EgrVlanXlateManager::byNamePostEgrVlanXlateDvpVfiCommand(KeldaCentral::EntryId entryId,
                                                              EgrVlanXlateType entryType, Qit::U32 moduleId,
                                                              DvpVfiKey const& key, Qit::U16 outVlanId,
                                                              Qit::U32 tagactionprofileptr, bool deletion) {
  refuseModuleWithoutTable("postEgrVlanXlateDvpVfiCommand", moduleId, kEgrTable);
  postEgrVlanXlateDvpVfiCommand(entryId, entryType, moduleId, key, outVlanId, tagactionprofileptr, deletion);
}

Qit::U32 EgrVlanXlateManager::byNamePortToPgIdMapping(Qit::U32 moduleId, Qit::U32 port, Qit::U32 ops) {
  // A new id is sized from the module's chip; a module that has neither ids nor module information has none.
  if (moduleId > KeldaCentral::ModId::null()) refuseModuleWithoutInfo("portToPgIdMapping", moduleId);
  // A larger port skips these checks and is refused by portToPgIdMapping itself with its own range
  // error.
  if (port <= 0x3ff) {
    KeldaCentral::ModId const m(moduleId);
    KeldaCentral::KeldaModPort const key(m.value(), static_cast<std::uint16_t>(port));
    bool const mapped = egrPortToPgId() && !(egrPortToPgId()->keldaPortToPgId(key) == Kelda::KeldaPgid());
    // A mapped port is answered from its mapping, and an existing bitmap already has its size.
    // Only when both are missing is the module information read, so only then is it demanded.
    if (!mapped && !pgIdBitmap(m)) refuseModuleWithoutInfo("portToPgIdMapping", moduleId);
  }
  return portToPgIdMapping(moduleId, port, ops);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::EgrVlanXlateManager, "KeldaL2::EgrVlanXlateManager", "Qit::PtrInterface")
