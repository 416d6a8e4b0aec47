/*
 * Defines the port-group map entity and the value it holds per port.
 */
#include "Records/KeldaPortToPgId.h"

QIT_DEFINE_VALUE_TYPE(Kelda::KeldaPgid, "Kelda::KeldaPgid", "")
QIT_DEFINE_TYPE(Kelda::KeldaPortToPgId, "Kelda::KeldaPortToPgId")
QIT_DEFINE_NEW_ENTITY(Kelda::KeldaPortToPgId)
