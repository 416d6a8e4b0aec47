/*
 * Defines the type record and the new-entity definition of the per-interface learn status.
 */
#include "Records/KeldaPortLearnStatus.h"

QIT_DEFINE_TYPE(Kelda::KeldaPortLearnStatus, "Kelda::KeldaPortLearnStatus")
QIT_DEFINE_NEW_ENTITY(Kelda::KeldaPortLearnStatus)
