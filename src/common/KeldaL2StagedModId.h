// KeldaL2::StagedModId: one chip module's report of how far the warm-restart recovery of a table has come.
//
// A value (copied, compared, hashed attribute by attribute) of two attributes: the module id, which is the
// report's key in the staging records, and the stage. The writers of the staging records (the MAC address
// machine, the table reader, the multicast reactor) build one per chip change; the staging machine reads the
// stage back. The default value (module 64, i.e. none, stage `uninitialized`) is what a lookup or removal of
// a missing module returns.
//
// Text form: "Value('KeldaL2::StagedModId', ** {'modId': 5, 'stage': 'unknown'})"; a stage number without a
// name prints as 'StagedModId::Stage(3)'. The parser takes the attributes in any order and any subset.
// Every module id and every stage number is stored unchanged: the staging machine refuses what it cannot
// use, the value does not.
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Enum.h"
#include "Qit/Value.h"

namespace KeldaL2 {

class StagedModId : public Qit::Value {
 public:
#define KELDA_L2_STAGED_MOD_ID_STAGES(E) \
  E(uninitialized, 0)                    \
  E(initialized, 1)                      \
  E(unknown, 2)
  // uninitialized: nothing of the table is known to have survived (or the chip went);
  // initialized: the chip's table has been read back into software;
  // unknown: the chip may hold valid entries that are not read back yet.
  QIT_NESTED_ENUM(Stage, Qit::U32, "StagedModId::Stage", KELDA_L2_STAGED_MOD_ID_STAGES)
#undef KELDA_L2_STAGED_MOD_ID_STAGES

#define KELDA_L2_STAGED_MOD_ID_ATTRS(A)              \
  A(SCALAR, modId, ModId, ::KeldaCentral::ModId, 64) \
  A(SCALAR, stage, Stage, Stage, uninitialized)
  QIT_VALUE(StagedModId, Qit::Value, "KeldaL2::StagedModId", KELDA_L2_STAGED_MOD_ID_ATTRS)
#undef KELDA_L2_STAGED_MOD_ID_ATTRS
};

// The text form (also written by operator<<).
inline Qit::String8 valueToStrep(StagedModId const& v) { return v.qitStrep(); }

}  // namespace KeldaL2
