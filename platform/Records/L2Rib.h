// The host's layer-2 RIB record library: the RIB takes MAC hosts from several sources, each registered by
// an entry of its input directory ("bridging/l2Rib/inputDir"), and publishes the hosts it chose.
//
//   L2Rib::Host            one host: MAC and VLAN (`key`), interface and entry type
//   L2Rib::HostInput       a source's shared-memory host table, collection `host` keyed by the key
//   L2Rib::HostOutput      the RIB's shared-memory host output, collection `host`
//   L2Rib::SourceDirEntry  a source's entry in the input directory: the path and length of its host table,
//                          its source number, and `initialized` once those are set
// The collections take their capacity from the mount's collection description "host". Only the paths,
// names, numbers and sizes are the library's contract here; the field names are the stand-in's.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Quill/QuillMap.h"
#include "Quill/QuillTable.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace L2Rib {

class Host : public Qit::Value {
 public:
#define L2RIB_HOST_ATTRS(A)                               \
  A(SCALAR, key, Key, ::Bridging::MacVlanPair)            \
  A(SCALAR, intf, Intf, ::Nexo::IntfId, ::Nexo::IntfId()) \
  A(SCALAR, entryType, EntryType, ::Bridging::EntryType, ::Bridging::EntryType(0))
  QIT_VALUE(Host, Qit::Value, "L2Rib::Host", L2RIB_HOST_ATTRS)
#undef L2RIB_HOST_ATTRS
};
inline Qit::String8 valueToStrep(Host const& v) { return v.qitStrep(); }

class HostInput : public Quill::Table {
 public:
#define L2RIB_HOST_INPUT_ATTRS(A) \
  A(COLL_V, host, Host, ::Quill::QuillMap, ::Bridging::MacVlanPair, ::L2Rib::Host, key)
  QIT_DECLARE(HostInput, Quill::Table, "L2Rib::HostInput", L2RIB_HOST_INPUT_ATTRS)
#undef L2RIB_HOST_INPUT_ATTRS
  QIT_TYPE_RECORD()
  explicit HostInput(Qit::Name const& name) : Quill::Table(name) {}
  void collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) override;
  std::size_t hostCapacity() const { return host_.capacity(); }
};

class HostOutput : public Quill::Table {
 public:
#define L2RIB_HOST_OUTPUT_ATTRS(A) \
  A(COLL_V, host, Host, ::Quill::QuillMap, ::Bridging::MacVlanPair, ::L2Rib::Host, key)
  QIT_DECLARE(HostOutput, Quill::Table, "L2Rib::HostOutput", L2RIB_HOST_OUTPUT_ATTRS)
#undef L2RIB_HOST_OUTPUT_ATTRS
  QIT_TYPE_RECORD()
  explicit HostOutput(Qit::Name const& name) : Quill::Table(name) {}
  void collectionCapacityIs(Qit::String8 const& name, Qit::U32 size) override;
  std::size_t hostCapacity() const { return host_.capacity(); }
};

class SourceDirEntry : public Qit::Entity {
 public:
#define L2RIB_SOURCE_DIR_ENTRY_ATTRS(A)                                 \
  A(SCALAR, hostTableQuillPath, HostTableQuillPath, ::Qit::String8, "") \
  A(SCALAR, hostTableLen, HostTableLen, ::Qit::U32, 0)                  \
  A(SCALAR, source, Source, ::Qit::U32, 0)                              \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(SourceDirEntry, Qit::Entity, "L2Rib::SourceDirEntry", L2RIB_SOURCE_DIR_ENTRY_ATTRS)
#undef L2RIB_SOURCE_DIR_ENTRY_ATTRS
  QIT_TYPE_RECORD()
  explicit SourceDirEntry(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace L2Rib
