// The forwarding library's tunnel records: the configuration and status of each tunnel type (a small
// number the library gives each kind of tunnel), kept in one directory each, "hardware/kelda/tunnel/
// configDir" and "hardware/kelda/tunnel/statusDir".
//
// Stand-in: what a tunnel type's records hold lies outside this system; only the records by tunnel type are
// here, so that a feature agent finds the entries it hands to the VXLAN machines.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Ozo {

class OzoTunnelConfig : public Qit::Entity {
 public:
  QIT_DECLARE(OzoTunnelConfig, Qit::Entity, "Ozo::OzoTunnelConfig", QIT_NO_ATTRS)
  explicit OzoTunnelConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class OzoTunnelStatus : public Qit::Entity {
 public:
  QIT_DECLARE(OzoTunnelStatus, Qit::Entity, "Ozo::OzoTunnelStatus", QIT_NO_ATTRS)
  explicit OzoTunnelStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class OzoTunnelConfigDir : public Qit::Entity {
 public:
#define OZO_TUNNEL_CONFIG_DIR_ATTRS(A) \
  A(COLL, tunnelConfig, TunnelConfig, ::Qit::HashMap, ::Qit::U32, ::Qit::Ptr<::Ozo::OzoTunnelConfig>)
  QIT_DECLARE(OzoTunnelConfigDir, Qit::Entity, "Ozo::OzoTunnelConfigDir", OZO_TUNNEL_CONFIG_DIR_ATTRS)
#undef OZO_TUNNEL_CONFIG_DIR_ATTRS
  explicit OzoTunnelConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class OzoTunnelStatusDir : public Qit::Entity {
 public:
#define OZO_TUNNEL_STATUS_DIR_ATTRS(A) \
  A(COLL, tunnelStatus, TunnelStatus, ::Qit::HashMap, ::Qit::U32, ::Qit::Ptr<::Ozo::OzoTunnelStatus>)
  QIT_DECLARE(OzoTunnelStatusDir, Qit::Entity, "Ozo::OzoTunnelStatusDir", OZO_TUNNEL_STATUS_DIR_ATTRS)
#undef OZO_TUNNEL_STATUS_DIR_ATTRS
  explicit OzoTunnelStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ozo
