/*
 * Registers the flex-counter records with the Qit type system, each under its qualified name and
 * its base's, so a KeldaCounterInfo is known as a CounterInfo; the two statuses are also defined
 * as creatable entities.
 */
#include "Ozo/OzoFlexCounterStatus.h"

QIT_DEFINE_PLAIN_TYPE(Ozo::FlexCounter::CounterInfo, "Ozo::FlexCounter::CounterInfo", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaCommon::FlexCounter::KeldaCounterInfo,
                      "KeldaCommon::FlexCounter::KeldaCounterInfo", "Ozo::FlexCounter::CounterInfo")
QIT_DEFINE_TYPE_OF(Ozo::FlexCounter::VniFlexCounterStatus, "Ozo::FlexCounter::VniFlexCounterStatus",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::FlexCounter::VniFlexCounterStatus)
QIT_DEFINE_TYPE_OF(Ozo::FlexCounter::VtepFlexCounterStatus, "Ozo::FlexCounter::VtepFlexCounterStatus",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::FlexCounter::VtepFlexCounterStatus)
