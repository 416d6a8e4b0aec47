// The central chip library's system records.
//
// KeldaCentral::SCSystemStatus describes the switch's chips as the host's chip layer found them:
// `initialized` once the layer has its picture, the L2 multicast table size (the L2MC table's layer-2
// partition; `l3McTableSize` is its layer-3 partition), whether the system has more
// than one chip, the chip layout counts (fabric cards and chips per fabric card, line cards and switch
// chips per line card), the modules present (`modInfo`, with each module's coprocessor) and
// `modulesComplete` once every present module has been reported. The feature agent base's module state
// machine turns changes of `modInfo` and `modulesComplete` into the agents' chip hooks.
//
// KeldaCentral::KeldaMiscConfig holds the chip layer's miscellaneous configuration: the unified forwarding
// table mode.
#pragma once

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "SchanAccel/Coprocessor.h"

namespace KeldaCentral {

class SCSystemStatus : public Qit::Entity {
 public:
#define KELDA_SC_SYSTEM_STATUS_ATTRS(A)                                                               \
  A(SCALAR, initialized, Initialized, bool, false)                                                    \
  A(SCALAR, l2McTableSize, L2McTableSize, ::Qit::U32, 0)                                              \
  A(SCALAR, multichip, Multichip, bool, false)                                                        \
  A(SCALAR, numFabricCards, NumFabricCards, ::Qit::U8, 0)                                             \
  A(SCALAR, fabricChipsPerCard, FabricChipsPerCard, ::Qit::U8, 0)                                     \
  A(SCALAR, numLinecards, NumLinecards, ::Qit::U8, 0)                                                 \
  A(SCALAR, switchChipsPerLinecard, SwitchChipsPerLinecard, ::Qit::U8, 0)                             \
  A(COLL, modInfo, ModInfo, ::Qit::HashMap, ::KeldaCentral::ModId, ::KeldaCentral::ModuleInfo)        \
  A(COLL, coprocessor, Coprocessor, ::Qit::HashMap, ::KeldaCentral::ModId, ::SchanAccel::Coprocessor) \
  A(SCALAR, modulesComplete, ModulesComplete, bool, false)                                            \
  A(SCALAR, l3McTableSize, L3McTableSize, ::Qit::U32, 0)
  QIT_DECLARE(SCSystemStatus, Qit::Entity, "KeldaCentral::SCSystemStatus", KELDA_SC_SYSTEM_STATUS_ATTRS)
#undef KELDA_SC_SYSTEM_STATUS_ATTRS

  explicit SCSystemStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

// The same record under the name the command-ring code uses.
using KCSystemStatus = SCSystemStatus;

class KeldaMiscConfig : public Qit::Entity {
 public:
#define KELDA_MISC_CONFIG_ATTRS(A) A(SCALAR, uftMode, UftMode, ::Qit::U32, 0)
  QIT_DECLARE(KeldaMiscConfig, Qit::Entity, "KeldaCentral::KeldaMiscConfig", KELDA_MISC_CONFIG_ATTRS)
#undef KELDA_MISC_CONFIG_ATTRS

  explicit KeldaMiscConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaCentral
