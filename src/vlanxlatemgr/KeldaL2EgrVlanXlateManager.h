// KeldaL2::EgrVlanXlateManager: the egress VLAN translation manager, owner of every chip module's
// EGR_VLAN_XLATE entries.
//
// Role on the road: the unicast agent makes the one manager of the process at the first chip insertion
// (after the command ring), keeps it in `KeldaL2::egrVlanXlateManager`, tells it of every module insertion
// and removal (`handleModule`) and raises `subIntfHwReady` once the chips are ready. The writers of egress
// mappings (switchport VLAN mapping, sub-interfaces, flow rules, the VXLAN VNI machine) never call it: they
// write the collections its reactors watch, and read the status it writes inside their write. It places four
// kinds of entry:
//   port group   (port group or port, VLAN) of an egress translation request, on the port's module
//                (the port-group ids are handed out here per module: `portToPgIdMapping`, published in
//                "hardware/kelda/feature/vlanxlate/egrPortToPgId")
//   DVP          (destination virtual port, VLAN) of a VXLAN edge's request, or of a VXLAN routing VLAN
//                on the recirculation interface, on every module
//   DVP and VFI  (virtual port by VLAN membership, VFI) of a request on chips that forward through VFIs
//   VFI to VNI   per VFI, on every module
// For each it packs the key (KeldaL2EgrVlanXlateHashKey.h), hashes it, adds the hash key to the
// configuration of the module's multi-hash table and reacts to the table's answer, which comes inside that
// call (the status handler): an entry id, posted to the command ring as one parameter record, or none (the
// resource-full log).
//
// Owns: per module a hash table with its configuration, status and status reactor; the parameter record of
// every configured hash key; per key the entry id each module gave it (HashTableEntryIdDir); per module the
// bitmap of port-group ids in use; the reactors on the watched collections and one per VLAN status. Borrows
// (counted): the collections given at construction, the published port groups, the common feature data.
// Uses the process-wide command ring (`KeldaL2::cmdRingManager`).
//
// Invariants: `hashTable`, `hashEntryConfig`, `hashEntryStatus` and `hashModuleStatus` hold the same modules;
// a key is in a module's configuration exactly while it is in its status; a key's parameter record is stored
// before the key is configured and removed when it leaves the status; every id an entry-id record holds for
// a module belongs to a key of that module's configuration. Each placed port-group (key, module) holds one
// reference on its port's group id (taken when placed, kept across moves and rewrites, dropped when the key
// leaves the module); a published mapping {n, c} of module m has n >= 1, c >= 1 and bit n set in m's bitmap.
// The manager never picks an index; every EGR_VLAN_XLATE write and clear is posted by the status handler, a
// clear at an old index before the write at a new one. Port-group records carry `programHw` =
// `subIntfHwReady`, the other kinds true.
//
// Everything runs on the loop; handlers re-enter (a configuration write runs its handler inside the write, a
// hash configuration change runs the status handler inside the change).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/MultiHash.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Kest/Bitmap.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/KeldaPortToPgId.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"
#include "common/KeldaL2CliTargets.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2EgrVlanXlateParams.h"
#include "vlanxlate/KeldaL2EgrVlanXlateTypes.h"
#include "vlanxlate/KeldaL2HashTableEntryIdDir.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vlanxlatemgr/KeldaL2XlateManagerShared.h"

namespace KeldaL2 {

// The key buffer of a port-group entry (bytes 0..7 of `keyBuf`, which the caller zeroes) and its length in
// bits (56, or 64 on the models that hash 64 bits); the fields are taken in the views' widths.
void getEgrVlanXlateHash(Qit::U8* keyBuf, Qit::U8& keyLen, Qit::U32 portGroupId, Qit::U32 ovid, Qit::U32 ivid,
                         Qit::U32 keyShift);

// The records of the four kinds from their fields (the rest of the record as a fresh one has it; the
// DVP-and-VFI record is always sent).
EgrVlanXlateParam portGroupRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, Qit::U32 port,
                                  Bridging::VlanId vlanId, Bridging::VlanIdOrNone iVlanId, Qit::U16 outVlanId,
                                  Qit::U32 tagActionProfilePtr);
EgrVlanXlateDvpParam dvpRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, DvpVlanKey const& dvKey,
                               Qit::U16 outVlanId, Qit::U16 newIvid, Qit::U32 tagActionProfilePtr,
                               bool vlanSvp);
EgrVlanXlateDvpVfiParam dvpVfiRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, DvpVfiKey const& key,
                                     Qit::U16 outVlanId, Qit::U32 tagActionProfilePtr);
EgrVlanXlateVxlanVfiParam vxlanVfiRecord(Qit::U32 moduleId, EgrVlanXlateType entryType, Qit::U32 vfi,
                                         Vxlan::Vni vni);

// What the egress translation manager is made with, in its factory's order.
struct EgrVlanXlateManagerInputs {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd;
  Qit::U32 tblSize = 0;
  Qit::U32 keyShift = 0;
  Qit::Ptr<EgrVlanXlateVxlanVfiConfigDir const> egrVlanXlateVfiConfigDir;
  Qit::Ptr<EgrVlanXlateVxlanVfiStatusDir> egrVlanXlateVfiStatusDir;
  Qit::Ptr<VlanXlateSvpConfigDir const> vlanXlateSvpConfigDir;
  Qit::Ptr<EgrPortVlanXlateConfigDir const> egrPortVlanXlateConfigDir;
  Qit::Ptr<EgrPortVlanXlateStatusDir> egrPortVlanXlateStatusDir;
  Qit::Ptr<EgrVxlanVlanXlateStatusDir> egrVxlanVlanXlateStatusDir;
  Qit::Ptr<Bridging::VlanStatusDir const> vlanStatusDir;
  Qit::Ptr<EgrVlanXlateDvpVlanStatusDir> egrVlanXlateDvpVlanStatusDir;
  Qit::Ptr<Kelda::KeldaPortToPgId> egrPortToPgId;
  Qit::Ptr<VlanSvpConfigDir const> vlanSvpConfigDir;
  Qit::Ptr<VlanSvpStatusDir> vlanSvpStatusDir;
  bool multichip = false;
};

class EgrVlanXlateManager : public EgrVlanXlateManagerIf, public EgrVlanXlateShowIf {
 public:
  class QitEgrVlanXlateVfiConfigDir;
  class QitVlanXlateSvpConfigDir;
  class QitEgrPortVlanXlateConfigDir;
  class QitVlanStatusDir;
  class QitVlanSvpConfigDir;
  class QitVlanStatus;
  class QitHashModuleStatus;
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  using HashKey = KeldaCentral::HashEntryKey;
  using PvKey = KeldaCentral::PortVlanKey;

#define KELDAL2_EGR_VLAN_XLATE_MANAGER_ATTRS(A)                                                              \
  A(COLL, pgIdBitmap, PgIdBitmap, ::Qit::HashMap, ::KeldaCentral::ModId, ::Qit::Ptr<::Kest::Bitmap>)         \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)                              \
  A(RO, tblSize, TblSize, ::Qit::U32, 0)                                                                     \
  A(RO, keyShift, KeyShift, ::Qit::U32, 0)                                                                   \
  A(REACTOR, egrVlanXlateVfiConfigDir, EgrVlanXlateVfiConfigDir,                                             \
    ::KeldaL2::EgrVlanXlateVxlanVfiConfigDir const, QitEgrVlanXlateVfiConfigDir)                             \
  A(RO, egrVlanXlateVfiStatusDir, EgrVlanXlateVfiStatusDir,                                                  \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateVxlanVfiStatusDir>)                                                    \
  A(REACTOR, vlanXlateSvpConfigDir, VlanXlateSvpConfigDir, ::KeldaL2::VlanXlateSvpConfigDir const,           \
    QitVlanXlateSvpConfigDir)                                                                                \
  A(REACTOR, egrPortVlanXlateConfigDir, EgrPortVlanXlateConfigDir,                                           \
    ::KeldaL2::EgrPortVlanXlateConfigDir const, QitEgrPortVlanXlateConfigDir)                                \
  A(RO, egrPortVlanXlateStatusDir, EgrPortVlanXlateStatusDir,                                                \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir>)                                                        \
  A(RO, egrVxlanVlanXlateStatusDir, EgrVxlanVlanXlateStatusDir,                                              \
    ::Qit::Ptr<::KeldaL2::EgrVxlanVlanXlateStatusDir>)                                                       \
  A(REACTOR, vlanStatusDir, VlanStatusDir, ::Bridging::VlanStatusDir const, QitVlanStatusDir)                \
  A(RO, egrVlanXlateDvpVlanStatusDir, EgrVlanXlateDvpVlanStatusDir,                                          \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateDvpVlanStatusDir>)                                                     \
  A(RO, egrPortToPgId, EgrPortToPgId, ::Qit::Ptr<::Kelda::KeldaPortToPgId>)                                  \
  A(REACTOR, vlanSvpConfigDir, VlanSvpConfigDir, ::KeldaL2::VlanSvpConfigDir const, QitVlanSvpConfigDir)     \
  A(RO, vlanSvpStatusDir, VlanSvpStatusDir, ::Qit::Ptr<::KeldaL2::VlanSvpStatusDir>)                         \
  KELDAL2_XLATE_MANAGER_MODULE_ATTRS(A)                                                                      \
  A(COLL, egrVlanXlateHashParam, EgrVlanXlateHashParam, ::Qit::HashMap, ::KeldaCentral::HashEntryKey,        \
    ::KeldaL2::EgrVlanXlateParam)                                                                            \
  A(COLL, egrVlanXlateDvpHashParam, EgrVlanXlateDvpHashParam, ::Qit::HashMap, ::KeldaCentral::HashEntryKey,  \
    ::KeldaL2::EgrVlanXlateDvpParam)                                                                         \
  A(COLL, egrVlanXlateDvpVfiHashParam, EgrVlanXlateDvpVfiHashParam, ::Qit::HashMap,                          \
    ::KeldaCentral::HashEntryKey, ::KeldaL2::EgrVlanXlateDvpVfiParam)                                        \
  A(COLL, egrVxlanVfiHashParam, EgrVxlanVfiHashParam, ::Qit::HashMap, ::KeldaCentral::HashEntryKey,          \
    ::KeldaL2::EgrVlanXlateVxlanVfiParam)                                                                    \
  KELDAL2_XLATE_MANAGER_HASH_ATTRS(A, EgrVlanXlateManager)                                                   \
  A(COLL, vfiEntryIdDir, VfiEntryIdDir, ::Qit::HashMap, ::Qit::U32,                                          \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                              \
  A(COLL, egrPortVlanEntryIdDir, EgrPortVlanEntryIdDir, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,         \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                              \
  A(COLL, dvpEntryIdDir, DvpEntryIdDir, ::Qit::HashMap, ::KeldaL2::DvpVlanKey,                               \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                              \
  A(COLL, dvpVfiEntryIdDir, DvpVfiEntryIdDir, ::Qit::HashMap, ::KeldaL2::DvpVfiKey,                          \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                              \
  A(PROPERTY, subIntfHwReady, SubIntfHwReady, bool)                                                          \
  A(NAMED_OP, handleVlanSvp, HandleVlanSvp, ("vlanId"), ::Bridging::VlanId)                                  \
  A(NAMED_OP, handleEgrVlanXlateDvpToTransVlan, HandleEgrVlanXlateDvpToTransVlan, ("portVlanKey"),           \
    ::KeldaCentral::PortVlanKey)                                                                             \
  A(NAMED_OP, handleEgrPortVlanXlate, HandleEgrPortVlanXlate, ("portVlanKey"), ::KeldaCentral::PortVlanKey)  \
  A(NAMED_OP, handleModuleEgrPortVlanXlate, HandleModuleEgrPortVlanXlate, ("moduleId"), ::Qit::U32)          \
  A(NAMED_OP, handleEgrVlanXlateVfiToVni, HandleEgrVlanXlateVfiToVni, ("vfi"), ::Qit::U32)                   \
  A(NAMED_OP, handleEgrPortVlanXlateDvpVfi, HandleEgrPortVlanXlateDvpVfi, ("portVlanKey"),                   \
    ::KeldaCentral::PortVlanKey)                                                                             \
  A(NAMED_OP, handleEgrPortVlanXlateNonVfiForwarding, HandleEgrPortVlanXlateNonVfiForwarding,                \
    ("portVlanKey"), ::KeldaCentral::PortVlanKey)                                                            \
  A(NAMED_OP, handleVlanChangeEgrVlanXlate, HandleVlanChangeEgrVlanXlate, ("vlanId"), ::Qit::U16)            \
  A(COLL, vlanStatus, VlanStatusMember, ::Qit::HashMap, ::Bridging::VlanId,                                  \
    ::Qit::Ptr<::KeldaL2::EgrVlanXlateManager::QitVlanStatus>)                                               \
  A(OPERATION, handlePortToPgId, HandlePortToPgId)                                                           \
  A(NAMED_OP, portToPgIdMapping, PortToPgIdMapping, ("moduleId", "port", "ops"), ::Qit::U32, ::Qit::U32,     \
    ::Qit::U32)                                                                                              \
  A(NAMED_OP, addEgrPortVlanXlate, AddEgrPortVlanXlate,                                                      \
    ("portVlanKey", "iVlanId", "outVlanId", "tagActionProfilePtr"), ::KeldaCentral::PortVlanKey, ::Qit::U16, \
    ::Qit::U16, ::Qit::U32)                                                                                  \
  A(NAMED_OP, deleteEgrPortVlanXlate, DeleteEgrPortVlanXlate, ("portVlanKey"), ::KeldaCentral::PortVlanKey)  \
  A(NAMED_OP, addEgrVlanXlateDvp, AddEgrVlanXlateDvp,                                                        \
    ("portVlanKey", "svp", "outVlanId", "tagActionProfilePtr"), ::KeldaCentral::PortVlanKey, ::Qit::U32,     \
    ::Qit::U16, ::Qit::U32)                                                                                  \
  A(NAMED_OP, deleteEgrVlanXlateDvp, DeleteEgrVlanXlateDvp, ("portVlanKey", "svp"),                          \
    ::KeldaCentral::PortVlanKey, ::Qit::U32)                                                                 \
  A(NAMED_OP, addEgrVlanXlateDvpVfi, AddEgrVlanXlateDvpVfi,                                                  \
    ("portVlanKey", "dvp", "outVlanId", "tagActionProfilePtr"), ::KeldaCentral::PortVlanKey, ::Qit::U32,     \
    ::Qit::U16, ::Qit::U32)                                                                                  \
  A(NAMED_OP, deleteEgrVlanXlateDvpVfi, DeleteEgrVlanXlateDvpVfi, ("portVlanKey", "dvp"),                    \
    ::KeldaCentral::PortVlanKey, ::Qit::U32)                                                                 \
  A(NAMED_OP, postEgrVlanXlateCommand, PostEgrVlanXlateCommand,                                              \
    ("eId", "entryType", "moduleId", "port", "vlanId", "iVlanId", "outVlanId", "tagActionProfilePtr",        \
     "deletion"),                                                                                            \
    ::KeldaCentral::EntryId, ::KeldaL2::EgrVlanXlateType, ::Qit::U32, ::Qit::U32, ::Bridging::VlanId,        \
    ::Bridging::VlanIdOrNone, ::Qit::U16, ::Qit::U32, bool)                                                  \
  A(NAMED_OP, postEgrVlanXlateDvpCommand, PostEgrVlanXlateDvpCommand,                                        \
    ("entryId", "entryType", "moduleId", "dvKey", "outVlanId", "newIvid", "tagActionProfilePtr", "vlanSvp",  \
     "deletion"),                                                                                            \
    ::KeldaCentral::EntryId, ::KeldaL2::EgrVlanXlateType, ::Qit::U32, ::KeldaL2::DvpVlanKey, ::Qit::U16,     \
    ::Qit::U16, ::Qit::U32, bool, bool)                                                                      \
  A(NAMED_OP, postEgrVlanXlateVxlanVfiCommand, PostEgrVlanXlateVxlanVfiCommand,                              \
    ("entryId", "entryType", "moduleId", "vfi", "vni", "deletion"), ::KeldaCentral::EntryId,                 \
    ::KeldaL2::EgrVlanXlateType, ::Qit::U32, ::Qit::U32, ::Vxlan::Vni, bool)                                 \
  A(NAMED_OP, postEgrVlanXlateDvpVfiCommand, PostEgrVlanXlateDvpVfiCommand,                                  \
    ("entryId", "entryType", "moduleId", "dvpVfiKey", "outVlanId", "tagactionprofileptr", "deletion"),       \
    ::KeldaCentral::EntryId, ::KeldaL2::EgrVlanXlateType, ::Qit::U32, ::KeldaL2::DvpVfiKey, ::Qit::U16,      \
    ::Qit::U32, bool)                                                                                        \
  A(OPERATION, verifyState, VerifyState)                                                                     \
  A(OPERATION, verifyVxlanVfiState, VerifyVxlanVfiState)                                                     \
  A(NAMED_OP, showEgrVlanXlate, ShowEgrVlanXlate, ("socket"), ::Qit::U32)                                    \
  A(NAMED_OP, showEgrVlanXlateTag, ShowEgrVlanXlateTag, ("socket"), ::Qit::U32)                              \
  A(NAMED_OP, showEgrVlanXlateVxlanVfi, ShowEgrVlanXlateVxlanVfi, ("socket"), ::Qit::U32)                    \
  A(OPERATION, reconstructFromShadow, ReconstructFromShadow)                                                 \
  KELDAL2_XLATE_MANAGER_FRAME_OPS(A)                                                                         \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(EgrVlanXlateManager, EgrVlanXlateManagerIf, "KeldaL2::EgrVlanXlateManager",
              KELDAL2_EGR_VLAN_XLATE_MANAGER_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_MANAGER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the manager (whose construction ends with handleInitialized), switches notification
  // on for it and its reactors.
  static Qit::Ptr<EgrVlanXlateManager> EgrVlanXlateManagerIs(EgrVlanXlateManagerInputs const& in);
  // The same from the inputs one by one, in the record's order.
  static Qit::Ptr<EgrVlanXlateManager> EgrVlanXlateManagerIs(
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
      Qit::Ptr<VlanSvpStatusDir> const& vlanSvpStatusDir, bool multichip);
  ~EgrVlanXlateManager() override;

  // ---- the frame ----
  KELDAL2_XLATE_MANAGER_FRAME_MEMBERS

  // ---- port-group ids ----
  // ops 0 looks up (or shows the id a new port would get), 2 drops a reference, any other value takes one;
  // 0 when the port has no id and none is free.
  Qit::U32 portToPgIdMapping(Qit::U32 moduleId, Qit::U32 port, Qit::U32 ops);
  void handlePortToPgId();

  // ---- placement: the status handler of module `key.modId()` for one key ----
  void handleHashModuleStatus(HashKey const& key);

  // ---- port-group translations ----
  void handleEgrPortVlanXlate(PvKey const& key);
  void handleEgrPortVlanXlate();
  void handleEgrPortVlanXlateNonVfiForwarding(PvKey const& key);
  void addEgrPortVlanXlate(PvKey const& key, Qit::U16 iVlanId, Qit::U16 outVlanId,
                           Qit::U32 tagActionProfilePtr);
  void deleteEgrPortVlanXlate(PvKey const& key);
  void handleModuleEgrPortVlanXlate(Qit::U32 moduleId);

  // ---- destination-virtual-port translations ----
  void addEgrVlanXlateDvp(PvKey const& key, Qit::U32 svp, Qit::U16 outVlanId, Qit::U32 tagActionProfilePtr);
  void deleteEgrVlanXlateDvp(PvKey const& key, Qit::U32 svp);
  void handleEgrVlanXlateDvpToTransVlan(PvKey const& key);
  void handleEgrVlanXlateDvpToTransVlan();
  void handleVlanSvp(Bridging::VlanId vlanId);
  void handleVlanSvp();

  // ---- DVP and VFI translations, VLAN membership ----
  void handleEgrPortVlanXlateDvpVfi(PvKey const& key);
  void addEgrVlanXlateDvpVfi(PvKey const& key, Qit::U32 dvp, Qit::U16 outVlanId,
                             Qit::U32 tagActionProfilePtr);
  void deleteEgrVlanXlateDvpVfi(PvKey const& key, Qit::U32 dvp);
  void handleVlanChangeEgrVlanXlate(Qit::U16 vlan);
  void handleVlanChangeEgrVlanXlate();
  // One member interface of a VLAN changed (the per-VLAN reactor's handler).
  void handleVlanPortChangeEgrVlanXlate(Bridging::VlanId vlan, Nexo::IntfId const& intf);

  // ---- VFI to VNI translations ----
  void handleEgrVlanXlateVfiToVni(Qit::U32 vfi);
  void handleEgrVlanXlateVfiToVni();

  // ---- posts ----
  // The record road: each kind's record is made once, stored as the key's hash parameter and posted as it
  // is at the slot the hash table gives, with the post's own id and deletion flag (`programHw` true; the
  // port-group record's is `subIntfHwReady`, its port field the port's group where the chip groups ports,
  // its request key left out). The positional posts are faces onto it.
  void postEgrVlanXlateCommand(EgrVlanXlateParam const& record, KeldaCentral::EntryId eId, bool deletion);
  void postEgrVlanXlateDvpCommand(EgrVlanXlateDvpParam const& record, KeldaCentral::EntryId entryId,
                                  bool deletion);
  void postEgrVlanXlateVxlanVfiCommand(EgrVlanXlateVxlanVfiParam const& record, KeldaCentral::EntryId entryId,
                                       bool deletion);
  void postEgrVlanXlateDvpVfiCommand(EgrVlanXlateDvpVfiParam const& record, KeldaCentral::EntryId entryId,
                                     bool deletion);

  void postEgrVlanXlateCommand(KeldaCentral::EntryId eId, EgrVlanXlateType entryType, Qit::U32 moduleId,
                               Qit::U32 port, Bridging::VlanId vlanId, Bridging::VlanIdOrNone iVlanId,
                               Qit::U16 outVlanId, Qit::U32 tagActionProfilePtr, bool deletion);
  void postEgrVlanXlateDvpCommand(KeldaCentral::EntryId entryId, EgrVlanXlateType entryType,
                                  Qit::U32 moduleId, DvpVlanKey const& dvKey, Qit::U16 outVlanId,
                                  Qit::U16 newIvid, Qit::U32 tagActionProfilePtr, bool vlanSvp,
                                  bool deletion);
  void postEgrVlanXlateVxlanVfiCommand(KeldaCentral::EntryId entryId, EgrVlanXlateType entryType,
                                       Qit::U32 moduleId, Qit::U32 vfi, Vxlan::Vni vni, bool deletion);
  void postEgrVlanXlateDvpVfiCommand(KeldaCentral::EntryId entryId, EgrVlanXlateType entryType,
                                     Qit::U32 moduleId, DvpVfiKey const& key, Qit::U16 outVlanId,
                                     Qit::U32 tagactionprofileptr, bool deletion);

  // By name the module number is outside input: a module the command ring keeps no EGR_VLAN_XLATE table for
  // (and, for the port-group post and ids, a module without module information) is refused with a range
  // error, where the compiled callers meet the assertions that guard them. The port-group and DVP posts
  // take their named arguments as one record each, in the operation's order.
  using PostEgrVlanXlateArgs =
      Qit::Reflect::NamedArgs<KeldaCentral::EntryId, EgrVlanXlateType, Qit::U32, Qit::U32, Bridging::VlanId,
                              Bridging::VlanIdOrNone, Qit::U16, Qit::U32, bool>;
  using PostEgrVlanXlateDvpArgs =
      Qit::Reflect::NamedArgs<KeldaCentral::EntryId, EgrVlanXlateType, Qit::U32, DvpVlanKey, Qit::U16,
                              Qit::U16, Qit::U32, bool, bool>;
  void byNamePostEgrVlanXlateCommand(PostEgrVlanXlateArgs const& args);
  void byNamePostEgrVlanXlateDvpCommand(PostEgrVlanXlateDvpArgs const& args);
  void byNamePostEgrVlanXlateVxlanVfiCommand(KeldaCentral::EntryId entryId, EgrVlanXlateType entryType,
                                             Qit::U32 moduleId, Qit::U32 vfi, Vxlan::Vni vni, bool deletion);
  void byNamePostEgrVlanXlateDvpVfiCommand(KeldaCentral::EntryId entryId, EgrVlanXlateType entryType,
                                           Qit::U32 moduleId, DvpVfiKey const& key, Qit::U16 outVlanId,
                                           Qit::U32 tagactionprofileptr, bool deletion);
  Qit::U32 byNamePortToPgIdMapping(Qit::U32 moduleId, Qit::U32 port, Qit::U32 ops);

  // ---- dump and verification ----
  void showEgrVlanXlate(Qit::U32 socket) override;
  void showEgrVlanXlateTag(Qit::U32 socket) const;
  void showEgrVlanXlateVxlanVfi(Qit::U32 socket) const;
  void verifyState() const;
  void verifyVxlanVfiState() const;

 private:
  explicit EgrVlanXlateManager(EgrVlanXlateManagerInputs const& in);
  // Posts a port-group record from its stored parameter. A placed (key, module) holds one reference on its
  // port's group: the first write takes it, rewrites keep it, a move (`moved`: the clear before the write
  // at a new slot) keeps it, the clear of a key leaving the module gives it back. A module's removal keeps
  // it, so a returning module finds its ids; a request withdrawn meanwhile gives it back.
  void postPortGroupEntry(EgrVlanXlateParam const& p, KeldaCentral::EntryId id, bool deletion, bool moved);
  // Posts the record of a stored parameter at `id` with the port field `group`.
  void sendPortGroupRecord(EgrVlanXlateParam const& p, KeldaCentral::EntryId id, bool deletion,
                           Qit::U32 group);
  // Gives back the references of a withdrawn request still held for modules without a table.
  void dropPortGroupRefs(PvKey const& key);
  // Removes module m from every entry-id record (the records stay).
  void dropModuleEntryIds(KeldaCentral::ModId m);
  // The modules with a hash table, taken before a pass whose handlers may change the collection.
  std::vector<KeldaCentral::ModId> modules() const;
  // Asks module m's table for a key whose parameter record is already stored: the status handler runs at
  // once for a key the status holds (a rewrite), else inside configIs. False when m had no room.
  // `configLacks`: the text of the broken invariant of a key configured but not placed (null: the
  // destination-virtual-port roads' text).
  bool place(KeldaCentral::ModId m, HashKey const& key, char const* configLacks = nullptr);
  // Withdraws every placement of one entry-id record (the record stays).
  void withdrawPlacements(Qit::Ptr<HashTableEntryIdDir> const& record);
  // Whether the chip of a module groups its egress ports (the module must have module information).
  bool modulePortGroups(Qit::U32 moduleId) const;
  // The virtual port the membership rule gives an interface in VLAN `vlan`; `tagged` tells which.
  Qit::U32 membershipVp(Nexo::IntfId const& intf, Bridging::VlanId vlan, bool& tagged) const;
  void moveDvpVfiEntry(char const* who, PvKey const& key, Qit::U32 oldDvp, Qit::U32 newDvp);
  // The by-name refusal of a module the common data has no module information for.
  void refuseModuleWithoutInfo(char const* op, Qit::U32 moduleId) const;

  bool subIntfHwReady_ = false;
  // The (request, module) pairs holding a port-group reference, with the chip port.
  struct PgRefOrder {
    bool operator()(std::pair<PvKey, Qit::U32> const& a, std::pair<PvKey, Qit::U32> const& b) const {
      int const c = a.first.qitCompare(b.first);
      return c != 0 ? c < 0 : a.second < b.second;
    }
  };
  std::map<std::pair<PvKey, Qit::U32>, Qit::U32, PgRefOrder> pgRefs_;
};

}  // namespace KeldaL2

// The nested reactors, complete wherever the manager is.
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManagerReactors.h"
