// The shared-memory copy of the bridging status (`Quill::Bridging::Status`): every host of every
// forwarding database, flat, so that other processes read the switch's hosts without the state database.
//
//   Quill::Bridging::HostKey   a FID (16 bits) and a MAC address
//   Quill::Bridging::Status    collection `quillFdbStatus`: HostKey -> Bridging::LearnedHost; its capacity
//                              comes from the mount's collection description of that name
// The bridging library's writer keeps it in step with a `Bridging::Status`; its reader fills a
// `Bridging::Status` from it (Records/BridgingFdbStatusSm.h).
#pragma once

#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Quill/QuillMap.h"
#include "Quill/QuillTable.h"
#include "Records/BridgingStatus.h"
#include "Records/Nexo.h"

namespace Quill::Bridging {

class HostKey : public Qit::Value {
 public:
#define QUILL_BRIDGING_HOST_KEY_ATTRS(A) \
  A(SCALAR, fid, Fid, ::Qit::U16, 0)     \
  A(SCALAR, macAddr, MacAddr, ::Nexo::EthAddr, ::Nexo::EthAddr())
  QIT_VALUE(HostKey, Qit::Value, "Quill::Bridging::HostKey", QUILL_BRIDGING_HOST_KEY_ATTRS)
#undef QUILL_BRIDGING_HOST_KEY_ATTRS
};
inline Qit::String8 valueToStrep(HostKey const& v) { return v.qitStrep(); }

class Status : public Quill::Table {
 public:
#define QUILL_BRIDGING_STATUS_ATTRS(A)                                                   \
  A(COLL, quillFdbStatus, QuillFdbStatus, ::Quill::QuillMap, ::Quill::Bridging::HostKey, \
    ::Bridging::LearnedHost)
  QIT_DECLARE(Status, Quill::Table, "Quill::Bridging::Status", QUILL_BRIDGING_STATUS_ATTRS)
#undef QUILL_BRIDGING_STATUS_ATTRS
  QIT_TYPE_RECORD()

  explicit Status(Qit::Name const& name) : Quill::Table(name) {}
  void collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) override;
  std::size_t quillFdbStatusCapacity() const { return quillFdbStatus_.capacity(); }
};

}  // namespace Quill::Bridging
