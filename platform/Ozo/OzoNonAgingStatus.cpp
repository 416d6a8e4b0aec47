/*
 * Supplies the out-of-line type and new-entity definitions of the non-aging MAC record.
 */
#include "Ozo/OzoNonAgingStatus.h"

QIT_DEFINE_TYPE(Ozo::NonAgingStatus, "Ozo::NonAgingStatus")
QIT_DEFINE_NEW_ENTITY(Ozo::NonAgingStatus)
