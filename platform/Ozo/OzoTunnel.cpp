/*
 * Defines the Qit type records for the tunnel configuration and status entities and their
 * directories, each followed by its new-entity definition.
 */
#include "Ozo/OzoTunnel.h"

QIT_DEFINE_TYPE(Ozo::OzoTunnelConfig, "Ozo::OzoTunnelConfig")
QIT_DEFINE_NEW_ENTITY(Ozo::OzoTunnelConfig)
QIT_DEFINE_TYPE(Ozo::OzoTunnelStatus, "Ozo::OzoTunnelStatus")
QIT_DEFINE_NEW_ENTITY(Ozo::OzoTunnelStatus)
QIT_DEFINE_TYPE(Ozo::OzoTunnelConfigDir, "Ozo::OzoTunnelConfigDir")
QIT_DEFINE_NEW_ENTITY(Ozo::OzoTunnelConfigDir)
QIT_DEFINE_TYPE(Ozo::OzoTunnelStatusDir, "Ozo::OzoTunnelStatusDir")
QIT_DEFINE_NEW_ENTITY(Ozo::OzoTunnelStatusDir)
