/*
 * Gives the VLAN translation types their runtime identity and holds the function bodies that go
 * with them. The registrations run during static initialization, so lookups by type name depend on
 * this object being linked in; a type listed twice answers to its qualified and to its short name.
 * After them come the shared virtual-port key hash, which places VpVlanKey in its collections, the
 * text parser of the programming status and the factory of the entry-id record. The operator
 * messages and the trace handle are handed out by reference, so their users share one of each.
 */
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2TypeName.h"
#include "vlanxlate/KeldaL2HashTableEntryIdDir.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"
#include "vlanxlate/KeldaL2VlanXlateRecords.h"

// The data model of VLAN translation is registered by type name when the library is loaded: values made
// from argument lists and read by name, the collections made by name. The records, their collections and
// the entry-id record are registered under their short names too.
QIT_DEFINE_VALUE_TYPE(KeldaL2::VpVlanKey, "KeldaL2::VpVlanKey", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::hwProgramStatusType, "KeldaL2::hwProgramStatusType", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::PortVlanXlateConfig, "KeldaL2::PortVlanXlateConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateSvpConfig, "KeldaL2::VlanXlateSvpConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::PortVlanXlateStatus, "KeldaL2::PortVlanXlateStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanSvpConfig, "KeldaL2::VlanSvpConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanSvpStatus, "KeldaL2::VlanSvpStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::PortVlanXlateConfig, "PortVlanXlateConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanXlateSvpConfig, "VlanXlateSvpConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::PortVlanXlateStatus, "PortVlanXlateStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanSvpConfig, "VlanSvpConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VlanSvpStatus, "VlanSvpStatus", "")

QIT_DEFINE_TYPE_OF(KeldaL2::PortVlanXlateConfigDir, "KeldaL2::PortVlanXlateConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::PortVlanXlateConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::VlanXlateSvpConfigDir, "KeldaL2::VlanXlateSvpConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanXlateSvpConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::PortVlanXlateStatusDir, "KeldaL2::PortVlanXlateStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::PortVlanXlateStatusDir)
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PortVlanXlateInverseConfig, "KeldaL2::PortVlanXlateInverseConfig",
                      "Qit::PtrInterface")
QIT_DEFINE_TYPE_OF(KeldaL2::PortVlanXlateInverseConfigDir, "KeldaL2::PortVlanXlateInverseConfigDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::PortVlanXlateInverseConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::VlanSvpConfigDir, "KeldaL2::VlanSvpConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanSvpConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::VlanSvpStatusDir, "KeldaL2::VlanSvpStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanSvpStatusDir)
QIT_DEFINE_TYPE_OF(KeldaL2::VlanXlateSvpVlanStatusDir, "KeldaL2::VlanXlateSvpVlanStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanXlateSvpVlanStatusDir)
QIT_DEFINE_TYPE_OF(KeldaL2::VlanXlateDipConfigDir, "KeldaL2::VlanXlateDipConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanXlateDipConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::VlanXlateDipStatusDir, "KeldaL2::VlanXlateDipStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanXlateDipStatusDir)
QIT_DEFINE_PLAIN_TYPE(KeldaL2::HashTableEntryIdDir, "KeldaL2::HashTableEntryIdDir", "Qit::PtrInterface")
KELDAL2_TYPE_NAME(KeldaL2::PortVlanXlateConfigDir, "PortVlanXlateConfigDir", "Qit::Entity")
KELDAL2_TYPE_NAME(KeldaL2::PortVlanXlateStatusDir, "PortVlanXlateStatusDir", "Qit::Entity")
KELDAL2_TYPE_NAME(KeldaL2::VlanXlateSvpConfigDir, "VlanXlateSvpConfigDir", "Qit::Entity")
KELDAL2_TYPE_NAME(KeldaL2::VlanSvpConfigDir, "VlanSvpConfigDir", "Qit::Entity")
KELDAL2_TYPE_NAME(KeldaL2::VlanSvpStatusDir, "VlanSvpStatusDir", "Qit::Entity")
KELDAL2_TYPE_NAME(KeldaL2::HashTableEntryIdDir, "HashTableEntryIdDir", "Qit::PtrInterface")

namespace KeldaL2 {

// Each byte is added and then spread by the two shifts, so both the value and the position of a
// byte count. Unsigned arithmetic wraps at 32 bits, which the mixing relies on.
Qit::U32 virtualPortKeyHash(Qit::U32 vp, Qit::U16 second) noexcept {
  // The bytes are cut out with shifts rather than read from memory, so a key hashes alike on
  // little-endian and big-endian hosts.
  unsigned char const bytes[] = {
      static_cast<unsigned char>(vp),       static_cast<unsigned char>(vp >> 8),
      static_cast<unsigned char>(vp >> 16), static_cast<unsigned char>(vp >> 24),
      static_cast<unsigned char>(second),   static_cast<unsigned char>(second >> 8)};
  Qit::U32 h = 0;
  // For the key (0, 1) the four zero port bytes leave h at 0. The low VLAN byte makes it 1, then
  // 1025, then 1025 ^ 16 = 1041, and the high VLAN byte turns that into 0x100931.
  for (unsigned char b : bytes) {
    h += b;
    h += h << 10;
    h ^= h >> 6;
  }
  // The closing steps let the last bytes reach the high bits too. In the example 0x100931 becomes
  // 0x9052b9, then 0x9040b3, and the last shift and add give 0x20e9c0b3.
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

// The text is matched against the enumerator names by the instance function passed here; `out` may
// be null, since the value is also returned.
hwProgramStatusType sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, hwProgramStatusType* out) {
  return readEnumByName(it, end, out, &hwProgramStatusTypeInstance);
}

Qit::U32 VpVlanKey::hash() const noexcept { return virtualPortKeyHash(vp(), vlanId().value()); }

PortVlanXlateInverseConfigDir::~PortVlanXlateInverseConfigDir() {
  // The entities leave one by one, each announced to the reactors still registered.
  portVlanXlateInverseConfigDelAll();
}

Qit::Ptr<HashTableEntryIdDir> HashTableEntryIdDir::qitConstruct(Qit::GenericIf::List const& list) {
  // The arguments are only constructed here and not read afterwards, so no value from the list
  // reaches the new entity.
  Qit::Reflect::ListArgs const args(list, "HashTableEntryIdDir", 0);
  (void)args;
  return hashTableEntryIdDirFactory();
}

Qit::Ptr<HashTableEntryIdDir> hashTableEntryIdDirFactory() { return new HashTableEntryIdDir(); }

namespace {

// Made when the library is loaded, as every operator message of the system is.
Qit::LogHandle resourceFull(
    "KELDA_VLANXLATE_RESOURCE_FULL", 3, "Hardware resources are insufficient to add %s",
    "The specified entry could not be programmed due to insufficient hardware resources. Traffic forwarding "
    "will not happen on the specified entry.",
    "Reconfigure the network to reduce the number of entries in the hardware table like vlan mappings, edge "
    "vlan-port pairs or vlan-vni mappings.",
    0.0, 1.0, 0);
Qit::LogHandle egressFull(
    "KELDA_EGRESS_VLAN_TRANSLATION_FULL", 3,
    "Hardware resources are insufficient to program all egress VLAN translation operations (%s, %d, %s, %d)",
    "The switch is unable to program all egress VLAN translations due to insufficient hardware resources.",
    "The platform supports egress VLAN translation only upto 127 ports per chip", 0.0, 1.0, 0);

}  // namespace

// The handle is a namespace-scope object, so code that runs in another file's static
// initialization must not count on it being constructed yet.
Qit::LogHandle& vlanXlateResourceFullLog() { return resourceFull; }
Qit::LogHandle& egressVlanTranslationFullLog() { return egressFull; }

namespace VlanXlate {
// The handle is looked up on the first call and the reference kept, so this works during static
// initialization and later calls skip the lookup.
Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2VlanXlate");
  return handle;
}
}  // namespace VlanXlate

}  // namespace KeldaL2
