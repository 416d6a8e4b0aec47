// The SVP shim configuration ("hardware/kelda/svp/shimconfig", read): the remote tunnel endpoints (single
// VTEPs or VTEP groups) that want a source virtual port, as agents outside this one ask for them. Only
// presence counts (`remoteVtepConfig`, a set); every change is notified per key.
#pragma once

#include "KeldaCentral/RemoteVtep.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"

namespace KeldaCentral {

class SvpShimConfig : public Qit::Entity {
 public:
#define KELDA_SVP_SHIM_CONFIG_ATTRS(A) \
  A(COLL, remoteVtepConfig, RemoteVtepConfig, ::Qit::HashMap, ::KeldaCentral::RemoteVtepKey, bool)
  QIT_DECLARE(SvpShimConfig, Qit::Entity, "KeldaCentral::SvpShimConfig", KELDA_SVP_SHIM_CONFIG_ATTRS)
#undef KELDA_SVP_SHIM_CONFIG_ATTRS
  QIT_TYPE_RECORD()
  explicit SvpShimConfig(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaCentral
