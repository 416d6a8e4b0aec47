// KeldaL2::VlanXlateManager: the ingress VLAN translation manager, owner of every chip module's VLAN_XLATE
// entries.
//
// Role on the road: the unicast agent makes the one manager of the process at the first chip insertion
// (after the command ring), keeps it in `KeldaL2::vlanXlateManager`, tells it of every module insertion and
// removal (`handleModule`) and raises `subIntfHwReady` once the chips are ready. The manager watches four
// configuration collections (port VLAN translations, port-VLAN source virtual ports, VLAN-to-SVP entries of
// the recirculation interface, VXLAN destination IPs) and the bridging layer's VLAN status. For every
// configured key it builds the packed VLAN_XLATE key, hashes it (KeldaL2VlanXlateHashKey.h), adds the hash
// key to the configuration of each module's multi-hash table and reacts to the table's answer, which comes
// inside that call: an entry id, posted to the command ring as one parameter record, or none (the
// resource-full log). It writes the outcome into the status collections.
//
// Owns: per module a hash table with its configuration, status and status reactor; the parameter record of
// every configured hash key; per key the entry id each module gave it (HashTableEntryIdDir); the reactors on
// the watched collections and one per VLAN status. Borrows (counted): the collections given at construction,
// the common feature data. Uses the process-wide command ring (`KeldaL2::cmdRingManager`).
//
// Invariants: `hashTable`, `hashEntryConfig`, `hashEntryStatus` and `hashModuleStatus` hold the same modules,
// each table built on that module's configuration and status, each reactor watching that status; a key is in
// a module's configuration exactly while it is in its status; every id an entry-id record holds for a module
// belongs to a key of that module's configuration; a key's parameter record is stored before the key is
// configured and removed when it leaves the status. The manager never picks an index; every VLAN_XLATE
// insertion and deletion is posted by the status handler, a deletion at an old index before the insertion
// at a new one. Entries of port keys carry `programHw` = `subIntfHwReady`, destination-IP entries true.
//
// Everything runs on the loop; handlers re-enter (a configuration write runs its handler inside the write,
// a hash configuration change runs the status handler inside the change).
#pragma once

#include <cstdint>
#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/MultiHash.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/Nexo.h"
#include "common/KeldaL2CliTargets.h"
#include "common/KeldaL2InputList.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "vlanxlate/KeldaL2HashTableEntryIdDir.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"
#include "vlanxlatemgr/KeldaL2XlateManagerShared.h"

namespace KeldaL2 {

// The destination-IP key of the running chip type in a zeroed 16-byte buffer (bytes 0..7, least significant
// first), and the bits its CRCs cover: 88 on the models that hash unshifted, else 72 of the key shifted by
// one.
void getVlanXlateDipHash(Qit::U8* keyBuf, Qit::U8& keyBits, Nexo::IpAddr dip);

// The recirculation interface: a translation key on it is a VLAN-to-SVP key.
inline constexpr char const* kRecircIntfName = "T2Recirc";

// The named fields of a port entry's VLAN_XLATE record (the key, the actions, what the post is to do), in
// the fill's parameter order, each with its default (common/KeldaL2InputList.h). This one list makes the
// fields record, the positional fill and post, their by-name parameter names and types, and the record a
// by-name call is unpacked into, so a field is added or renamed in one place.
#define KELDAL2_VLAN_XLATE_FIELDS(FIRST, NEXT)                           \
  FIRST(::KeldaL2::VlanXlateEntryType, entryType, ::KeldaL2::vlanXlate_) \
  NEXT(::Qit::U32, moduleId, 0)                                          \
  NEXT(bool, lag, false)                                                 \
  NEXT(::Qit::U32, tgid, 0)                                              \
  NEXT(::Qit::U32, port, 0)                                              \
  NEXT(::KeldaCentral::PortVlanKey, pvKey)                               \
  NEXT(bool, svpValid, false)                                            \
  NEXT(::Qit::U32, svp, 0)                                               \
  NEXT(bool, outVlanValid, false)                                        \
  NEXT(::Qit::U16, outVlanId, 0)                                         \
  NEXT(::Qit::U8, tapPtr, 0)                                             \
  NEXT(bool, vlanSvp, false)                                             \
  NEXT(::Qit::U32, sourceField, 0)                                       \
  NEXT(bool, vlanActionValid, false)                                     \
  NEXT(bool, ividType, false)                                            \
  NEXT(bool, deletion, false)

struct VlanXlateFields {
  KELDAL2_INPUT_MEMBERS(KELDAL2_VLAN_XLATE_FIELDS)
  bool programHw = false;
};

// The record of those fields: the VLAN is the key's; the new outer VLAN and the virtual port are 0 where
// their valid flags are off.
VlanXlateParam vlanXlateParam(VlanXlateFields const& f);
// The record of a destination-IP entry of module `moduleId`.
VlanXlateVxlanDipParam vlanXlateDipParam(Qit::U32 moduleId, VlanXlateEntryType entryType, Nexo::IpAddr dip);

// What the ingress translation manager is made with, in its factory's order.
struct VlanXlateManagerInputs {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd;
  Qit::U32 tblSize = 0;
  Qit::Ptr<VlanXlateSvpConfigDir const> vlanXlateSvpConfigDir;
  Qit::Ptr<PortVlanXlateStatusDir> portVlanXlateStatusDir;
  Qit::Ptr<VlanXlateDipConfigDir const> vlanXlateDipConfigDir;
  Qit::Ptr<VlanXlateDipStatusDir> vlanXlateDipStatusDir;
  Qit::Ptr<PortVlanXlateConfigDir const> portVlanXlateConfigDir;
  Qit::Ptr<PortVlanXlateInverseConfigDir const> portVlanXlateInverseConfigDir;
  Qit::Ptr<VlanSvpConfigDir const> vlanSvpConfigDir;
  Qit::Ptr<VlanSvpStatusDir> vlanSvpStatusDir;
  Qit::Ptr<Bridging::VlanStatusDir const> vlanStatusDir;
  Qit::Ptr<VlanXlateSvpVlanStatusDir> vlanXlateSvpVlanStatusDir;
  bool multichip = false;
};

class VlanXlateManager : public VlanXlateManagerIf, public VlanXlateShowIf {
 public:
  class QitVlanXlateSvpConfigDir;
  class QitPortVlanXlateConfigDir;
  class QitVlanSvpConfigDir;
  class QitVlanXlateDipConfigDir;
  class QitVlanStatusDir;
  class QitVlanStatus;
  class QitHashModuleStatus;
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  using HashKey = KeldaCentral::HashEntryKey;
  using PvKey = KeldaCentral::PortVlanKey;

#define KELDAL2_VLAN_XLATE_MANAGER_ATTRS(A)                                                                \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)                            \
  A(RO, tblSize, TblSize, ::Qit::U32, 0)                                                                   \
  A(REACTOR, vlanXlateSvpConfigDir, VlanXlateSvpConfigDir, ::KeldaL2::VlanXlateSvpConfigDir const,         \
    QitVlanXlateSvpConfigDir)                                                                              \
  A(RO, portVlanXlateStatusDir, PortVlanXlateStatusDir, ::Qit::Ptr<::KeldaL2::PortVlanXlateStatusDir>)     \
  A(REACTOR, vlanXlateDipConfigDir, VlanXlateDipConfigDir, ::KeldaL2::VlanXlateDipConfigDir const,         \
    QitVlanXlateDipConfigDir)                                                                              \
  A(RO, vlanXlateDipStatusDir, VlanXlateDipStatusDir, ::Qit::Ptr<::KeldaL2::VlanXlateDipStatusDir>)        \
  A(REACTOR, portVlanXlateConfigDir, PortVlanXlateConfigDir, ::KeldaL2::PortVlanXlateConfigDir const,      \
    QitPortVlanXlateConfigDir)                                                                             \
  A(RO, portVlanXlateInverseConfigDir, PortVlanXlateInverseConfigDir,                                      \
    ::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfigDir const>)                                            \
  A(REACTOR, vlanSvpConfigDir, VlanSvpConfigDir, ::KeldaL2::VlanSvpConfigDir const, QitVlanSvpConfigDir)   \
  A(RO, vlanSvpStatusDir, VlanSvpStatusDir, ::Qit::Ptr<::KeldaL2::VlanSvpStatusDir>)                       \
  A(REACTOR, vlanStatusDir, VlanStatusDir, ::Bridging::VlanStatusDir const, QitVlanStatusDir)              \
  A(RO, vlanXlateSvpVlanStatusDir, VlanXlateSvpVlanStatusDir,                                              \
    ::Qit::Ptr<::KeldaL2::VlanXlateSvpVlanStatusDir>)                                                      \
  KELDAL2_XLATE_MANAGER_MODULE_ATTRS(A)                                                                    \
  A(COLL, vlanXlateHashParam, VlanXlateHashParam, ::Qit::HashMap, ::KeldaCentral::HashEntryKey,            \
    ::KeldaL2::VlanXlateParam)                                                                             \
  A(COLL, vxlanDipHashParam, VxlanDipHashParam, ::Qit::HashMap, ::KeldaCentral::HashEntryKey,              \
    ::KeldaL2::VlanXlateVxlanDipParam)                                                                     \
  KELDAL2_XLATE_MANAGER_HASH_ATTRS(A, VlanXlateManager)                                                    \
  A(COLL, svpEntryIdDir, SvpEntryIdDir, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,                       \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                            \
  A(COLL, svpIvidEntryIdDir, SvpIvidEntryIdDir, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,               \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                            \
  A(COLL, dipEntryIdDir, DipEntryIdDir, ::Qit::HashMap, ::Nexo::IpAddr,                                    \
    ::Qit::Ptr<::KeldaL2::HashTableEntryIdDir>)                                                            \
  A(PROPERTY, subIntfHwReady, SubIntfHwReady, bool)                                                        \
  A(COLL, vlanStatus, VlanStatusMember, ::Qit::HashMap, ::Bridging::VlanId,                                \
    ::Qit::Ptr<::KeldaL2::VlanXlateManager::QitVlanStatus>)                                                \
  A(SCALAR, initialized, Initialized, bool, false)                                                         \
  KELDAL2_XLATE_MANAGER_FRAME_OPS(A)                                                                       \
  A(OPERATION, reconstructFromShadow, ReconstructFromShadow)                                               \
  A(NAMED_OP, showVlanXlate, ShowVlanXlate, ("socket"), ::Qit::U32)                                        \
  A(NAMED_OP, showVlanXlateVp, ShowVlanXlateVp, ("socket"), ::Qit::U32)                                    \
  A(NAMED_OP, showVlanXlateVxlanDip, ShowVlanXlateVxlanDip, ("socket"), ::Qit::U32)                        \
  A(OPERATION, verifyState, VerifyState)                                                                   \
  A(OPERATION, verifyVxlanSvpState, VerifyVxlanSvpState)                                                   \
  A(OPERATION, verifyVxlanDipState, VerifyVxlanDipState)                                                   \
  A(NAMED_OP, deleteVlanXlate, DeleteVlanXlate, ("pvKey"), ::KeldaCentral::PortVlanKey)                    \
  A(NAMED_OP, handlePortVlanXlate, HandlePortVlanXlate, ("portVlanKey"), ::KeldaCentral::PortVlanKey)      \
  A(NAMED_OP, handlePortVlanXlateNonVfiForwarding, HandlePortVlanXlateNonVfiForwarding, ("key"),           \
    ::KeldaCentral::PortVlanKey)                                                                           \
  A(NAMED_OP, handlePortVlanXlateVfiForwarding, HandlePortVlanXlateVfiForwarding, ("key"),                 \
    ::KeldaCentral::PortVlanKey)                                                                           \
  A(NAMED_OP, handleVlanXlateSvp, HandleVlanXlateSvp, ("portVlanKey"), ::KeldaCentral::PortVlanKey)        \
  A(NAMED_OP, handleVlanXlateDip, HandleVlanXlateDip, ("dip"), ::Nexo::IpAddr)                             \
  A(NAMED_OP, handleVlanSvp, HandleVlanSvp, ("vlanId"), ::Bridging::VlanId)                                \
  A(NAMED_OP, handleVlanChangeVlanXlate, HandleVlanChangeVlanXlate, ("vlanId"), ::Qit::U16)                \
  A(NAMED_OP, addOrUpdateVlanXlate, AddOrUpdateVlanXlate,                                                  \
    ("pvKey", "svpValid", "svpIndex", "vlanValid", "outVlanId", "tagActionProfilePtr", "ividType"),        \
    ::KeldaCentral::PortVlanKey, bool, ::Qit::U32, bool, ::Qit::U16, ::Qit::U8, bool)                      \
  A(NAMED_OP, fillVlanXlateCommand, FillVlanXlateCommand, KELDAL2_NAMED_INPUTS(KELDAL2_VLAN_XLATE_FIELDS)) \
  A(NAMED_OP, postVlanXlateCommand, PostVlanXlateCommand,                                                  \
    ("entryId" KELDAL2_INPUT_MORE_TEXTS(KELDAL2_VLAN_XLATE_FIELDS)),                                       \
    ::KeldaCentral::EntryId KELDAL2_INPUT_MORE_TYPES(KELDAL2_VLAN_XLATE_FIELDS))                           \
  A(NAMED_OP, postVlanXlateVxlanDipCommand, PostVlanXlateVxlanDipCommand,                                  \
    ("entryId", "entryType", "moduleId", "dip", "deletion"), ::KeldaCentral::EntryId,                      \
    ::KeldaL2::VlanXlateEntryType, ::Qit::U32, ::Nexo::IpAddr, bool)
  QIT_DECLARE(VlanXlateManager, VlanXlateManagerIf, "KeldaL2::VlanXlateManager",
              KELDAL2_VLAN_XLATE_MANAGER_ATTRS)
#undef KELDAL2_VLAN_XLATE_MANAGER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the manager (whose construction ends with handleInitialized), switches notification
  // on for it and its reactors.
  static Qit::Ptr<VlanXlateManager> VlanXlateManagerIs(VlanXlateManagerInputs const& in);
  // The same from the inputs one by one, in the record's order.
  static Qit::Ptr<VlanXlateManager> VlanXlateManagerIs(
      Qit::Ptr<Fcsd const> const& fcsd, Qit::U32 tblSize,
      Qit::Ptr<VlanXlateSvpConfigDir const> const& vlanXlateSvpConfigDir,
      Qit::Ptr<PortVlanXlateStatusDir> const& portVlanXlateStatusDir,
      Qit::Ptr<VlanXlateDipConfigDir const> const& vlanXlateDipConfigDir,
      Qit::Ptr<VlanXlateDipStatusDir> const& vlanXlateDipStatusDir,
      Qit::Ptr<PortVlanXlateConfigDir const> const& portVlanXlateConfigDir,
      Qit::Ptr<PortVlanXlateInverseConfigDir const> const& portVlanXlateInverseConfigDir,
      Qit::Ptr<VlanSvpConfigDir const> const& vlanSvpConfigDir,
      Qit::Ptr<VlanSvpStatusDir> const& vlanSvpStatusDir,
      Qit::Ptr<Bridging::VlanStatusDir const> const& vlanStatusDir,
      Qit::Ptr<VlanXlateSvpVlanStatusDir> const& vlanXlateSvpVlanStatusDir, bool multichip);
  ~VlanXlateManager() override;

  // ---- the frame ----
  KELDAL2_XLATE_MANAGER_FRAME_MEMBERS

  // ---- commands ----
  // The record road: a port entry's record is made once from its named fields (traced as it is made),
  // stored as the key's hash parameter, and posted as it is at the slot the hash table gives, with the
  // post's own deletion flag and `programHw` = `subIntfHwReady`; a destination-IP record likewise, always
  // sent. The positional operations below are faces onto it.
  VlanXlateParam fillVlanXlateCommand(VlanXlateFields const& fields) const;
  void postVlanXlateCommand(VlanXlateParam const& record, KeldaCentral::EntryId entryId, bool deletion);
  void postVlanXlateVxlanDipCommand(VlanXlateVxlanDipParam const& record, KeldaCentral::EntryId entryId,
                                    bool deletion);

  VlanXlateParam fillVlanXlateCommand(KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_XLATE_FIELDS)) const;
  void postVlanXlateCommand(
      KeldaCentral::EntryId entryId KELDAL2_INPUT_MORE_PARAMS(KELDAL2_VLAN_XLATE_FIELDS));
  void postVlanXlateVxlanDipCommand(KeldaCentral::EntryId entryId, VlanXlateEntryType entryType,
                                    Qit::U32 moduleId, Nexo::IpAddr dip, bool deletion);

  // By name these are outside input: the CPU interface (which no writer passes) and a module the command
  // ring keeps no VLAN_XLATE table for are refused with a range error, where the compiled callers meet
  // the assertions that guard them. The fill and the port post take their named arguments as one record
  // each, in the operation's order.
  using FillVlanXlateArgs = Qit::Reflect::NamedArgs<KELDAL2_INPUT_TYPES(KELDAL2_VLAN_XLATE_FIELDS)>;
  using PostVlanXlateArgs =
      Qit::Reflect::NamedArgs<KeldaCentral::EntryId KELDAL2_INPUT_MORE_TYPES(KELDAL2_VLAN_XLATE_FIELDS)>;
  VlanXlateParam byNameFillVlanXlateCommand(FillVlanXlateArgs const& args) const;
  void byNamePostVlanXlateCommand(PostVlanXlateArgs const& args);
  void byNamePostVlanXlateVxlanDipCommand(KeldaCentral::EntryId entryId, VlanXlateEntryType entryType,
                                          Qit::U32 moduleId, Nexo::IpAddr dip, bool deletion);
  void byNameAddOrUpdateVlanXlate(PvKey const& pvKey, bool svpValid, Qit::U32 svpIndex, bool vlanValid,
                                  Qit::U16 outVlanId, Qit::U8 tagActionProfilePtr, bool ividType);
  void byNameDeleteVlanXlate(PvKey const& pvKey);

  // ---- placement ----
  void addOrUpdateVlanXlate(PvKey const& pvKey, bool svpValid, Qit::U32 svpIndex, bool vlanValid,
                            Qit::U16 outVlanId, Qit::U8 tagActionProfilePtr, bool ividType);
  void deleteVlanXlate(PvKey const& pvKey);
  // The status handler of module `key.modId()` for one key.
  void handleHashModuleStatus(HashKey const& key);

  // ---- port VLAN translations and source virtual ports ----
  void handlePortVlanXlate(PvKey const& key);
  void handlePortVlanXlateNonVfiForwarding(PvKey const& key);
  void handlePortVlanXlateVfiForwarding(PvKey const& key);
  void handlePortVlanXlate();
  void handleVlanXlateSvp(PvKey const& key);
  void handleVlanXlateSvp();

  // ---- VLAN membership ----
  void handleVlanChangeVlanXlate(Qit::U16 vlanId);
  void handleVlanChangeVlanXlate();
  void handleVlanPortChangeVlanXlate(Bridging::VlanId vlanId, Nexo::IntfId const& intf);

  // ---- VLAN-to-SVP and destination-IP entries ----
  void handleVlanSvp(Bridging::VlanId vlanId);
  void handleVlanSvp();
  void handleVlanXlateDip(Nexo::IpAddr dip);
  void handleVlanXlateDip();

  // ---- dump and verification ----
  void showVlanXlate(Qit::U32 socket) override;
  void showVlanXlateVxlanDip(Qit::U32 socket) const;
  void showVlanXlateVp(Qit::U32 socket) const;
  void verifyState() const;
  void verifyVxlanSvpState() const;
  void verifyVxlanDipState() const;

 private:
  explicit VlanXlateManager(VlanXlateManagerInputs const& in);
  // The virtual port the membership rule gives an interface in VLAN `vlan` (tagged member: tagged, else
  // native; 65535 when it has none).
  Qit::U32 membershipVp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const;
  // The post of a record already made (no post trace of its own): nothing for an insertion without a slot;
  // `svpGiven` is the SVP its ring-buffer line shows.
  void sendVlanXlateRecord(VlanXlateParam record, KeldaCentral::EntryId entryId, bool deletion,
                           Qit::U32 svpGiven);
  // The positional post's road: its trace line of the fields as given, then the record of the fields
  // posted with their deletion flag.
  void postVlanXlateFields(VlanXlateFields const& fields, KeldaCentral::EntryId entryId);
  // Withdraws every placement of one entry-id record (the record stays).
  void withdrawPlacements(Qit::Ptr<HashTableEntryIdDir> const& record);
  // The translated VLAN of a withdrawn key's status, when it forms a VLAN id.
  bool statusVlan(PvKey const& key, Bridging::VlanId& vlan) const;
  void moveFlaggedEntry(char const* who, PvKey const& key, VpVlanKey const& flag, Qit::U32 newVp,
                        Qit::U16 vlan);

  bool subIntfHwReady_ = false;
};

}  // namespace KeldaL2

// The nested reactors, complete wherever the manager is.
#include "vlanxlatemgr/KeldaL2VlanXlateManagerReactors.h"
