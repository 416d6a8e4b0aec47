// The forwarding library's capacity records: OzoCapacity::TableCapacity is the capacity report of one
// hardware table ("hardware/capacity/status/l2" for the L2 table), written by the agent's capacity machine.
//
// A report is filed under a TableKey (table, feature, chip; an empty feature stands for the table as a
// whole) and holds four figures: `used`, `free`, `committed` and `maxLimit` (the table's size). The
// features a machine declares are kept per table name, with the text the machine gave for each.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace OzoCapacity {

class TableKey : public Qit::Value {
 public:
#define OZO_CAPACITY_TABLE_KEY_ATTRS(A)               \
  A(SCALAR, tableName, TableName, ::Qit::String8)     \
  A(SCALAR, featureName, FeatureName, ::Qit::String8) \
  A(SCALAR, chipName, ChipName, ::Qit::String8)
  QIT_VALUE(TableKey, Qit::Value, "OzoCapacity::TableKey", OZO_CAPACITY_TABLE_KEY_ATTRS)
#undef OZO_CAPACITY_TABLE_KEY_ATTRS
};

class TableEntry : public Qit::Value {
 public:
#define OZO_CAPACITY_TABLE_ENTRY_ATTRS(A)        \
  A(SCALAR, used, Used, ::Qit::U32, 0)           \
  A(SCALAR, free, Free, ::Qit::U32, 0)           \
  A(SCALAR, committed, Committed, ::Qit::U32, 0) \
  A(SCALAR, maxLimit, MaxLimit, ::Qit::U32, 0)
  QIT_VALUE(TableEntry, Qit::Value, "OzoCapacity::TableEntry", OZO_CAPACITY_TABLE_ENTRY_ATTRS)
#undef OZO_CAPACITY_TABLE_ENTRY_ATTRS
};

inline Qit::String8 valueToStrep(TableKey const& v) { return v.qitStrep(); }
inline Qit::String8 valueToStrep(TableEntry const& v) { return v.qitStrep(); }

class TableCapacity : public Qit::Entity {
 public:
#define OZO_CAPACITY_TABLE_CAPACITY_ATTRS(A)                                                \
  A(COLL, entry, Entry, ::Qit::HashMap, ::OzoCapacity::TableKey, ::OzoCapacity::TableEntry) \
  A(COLL, feature, Feature, ::Qit::HashMap, ::OzoCapacity::TableKey, ::Qit::String8)
  QIT_DECLARE(TableCapacity, Qit::Entity, "OzoCapacity::TableCapacity", OZO_CAPACITY_TABLE_CAPACITY_ATTRS)
#undef OZO_CAPACITY_TABLE_CAPACITY_ATTRS
  explicit TableCapacity(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace OzoCapacity
