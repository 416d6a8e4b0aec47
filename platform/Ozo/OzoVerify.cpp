/*
 * Defines the verification data's plain type record, naming Qit::PtrInterface as its base.
 */
#include "Ozo/OzoVerify.h"

QIT_DEFINE_PLAIN_TYPE(Ozo::VerifyData, "Ozo::VerifyData", "Qit::PtrInterface")
