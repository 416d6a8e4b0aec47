#include "mac/read/KeldaL2L2TableReadReq.h"

#include "Qit/QitType.h"

QIT_DEFINE_VALUE_TYPE(KeldaL2::L2TableReadReq, "KeldaL2::L2TableReadReq", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::L2TableReadReq::L2TableReadReqType,
                     "KeldaL2::L2TableReadReq::L2TableReadReqType", "")
