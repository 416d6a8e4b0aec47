// KeldaL2::KeldaPortStatus and KeldaL2::KeldaPortStatusDir: the chip family's port status records.
//
// KeldaPortStatus is the forwarding library's port status record (OzoTypes::OzoPortStatus: link status, fault
// type, partner advertisement, autonegotiation result, each notifying its watchers) with the chip port it
// describes, `portId` (module and port), which is also the key by which the records are filed. The unicast
// agent keeps them; KeldaPortStatusDir is a named container holding such records in one collection,
// `portStatus`, keyed by `portId`.
//
// Invariants: a record's `intfName` and `portId` never change (by name `portId` can only be read); the
// collection creates its members itself
// (`portStatusIs(intfName, portId)` returns the member of that key, creating it on first use), refuses to
// make a key again with another interface id (the name-in-use error), and a removed member no longer has the
// container as its parent. Observers hear `onPortStatus(portId)` once per member added or removed.
#pragma once

#include "KeldaCentral/KeldaPortTypes.h"
#include "Ozo/OzoPortStatus.h"
#include "Qit/Entity.h"
#include "Qit/Hash.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class KeldaPortStatus : public OzoTypes::OzoPortStatus {
 public:
#define KELDAL2_PORT_STATUS_ATTRS(A) A(RO, portId, PortId, KeldaCentral::KeldaModPort)
  QIT_DECLARE(KeldaPortStatus, OzoTypes::OzoPortStatus, "KeldaL2::KeldaPortStatus", KELDAL2_PORT_STATUS_ATTRS)
#undef KELDAL2_PORT_STATUS_ATTRS

  KeldaPortStatus(Nexo::IntfId const& intfName, KeldaCentral::KeldaModPort portId)
      : OzoTypes::OzoPortStatus(intfName), portId_(portId) {}
  // The collection's form: key first.
  KeldaPortStatus(KeldaCentral::KeldaModPort portId, Nexo::IntfId const& intfName)
      : KeldaPortStatus(intfName, portId) {}

  // Making the record of `portId` again with another interface id is refused with the name-in-use error.
  void qitReinstantiate(Nexo::IntfId const& intfName) const;

  QIT_TYPE_RECORD()
  // "portId" for the key; the base's answer for any other id.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

 protected:
  ~KeldaPortStatus() override = default;
};

// Files a key by the 32-bit bit reversal of (module id x 65536 + port).
struct KeldaModPortHash {
  std::size_t operator()(KeldaCentral::KeldaModPort const& k) const noexcept {
    return Qit::bitReverse(unsigned(k.module) * 65536u + k.port);
  }
};
template <class K, class V>
using KeldaModPortHashMap = Qit::HashMap<K, V, KeldaModPortHash>;

class KeldaPortStatusDir : public Qit::Entity {
 public:
#define KELDAL2_PORT_STATUS_DIR_ATTRS(A)                                                    \
  A(COLL, portStatus, PortStatus, KeldaL2::KeldaModPortHashMap, KeldaCentral::KeldaModPort, \
    Qit::Ptr<KeldaL2::KeldaPortStatus>)
  QIT_DECLARE(KeldaPortStatusDir, Qit::Entity, "KeldaL2::KeldaPortStatusDir", KELDAL2_PORT_STATUS_DIR_ATTRS)
#undef KELDAL2_PORT_STATUS_DIR_ATTRS

  explicit KeldaPortStatusDir(Qit::Name const& name) : Qit::Entity(name) {}

  // The member of `portId`, made from (intfName, portId) when there is none; never null.
  Qit::Ptr<KeldaPortStatus> portStatusIs(Nexo::IntfId const& intfName, KeldaCentral::KeldaModPort portId);

  QIT_TYPE_RECORD()
  // "portStatus" for the collection; the framework's answer for any other id.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

 protected:
  ~KeldaPortStatusDir() override;
};

}  // namespace KeldaL2
