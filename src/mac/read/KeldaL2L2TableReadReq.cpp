#include "mac/read/KeldaL2L2TableReadReq.h"

#include "Qit/QitType.h"

// The request and its kind are registered under their short names as well as their full ones: tools name
// them either way.
QIT_DEFINE_VALUE_TYPE(KeldaL2::L2TableReadReq, "KeldaL2::L2TableReadReq", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::L2TableReadReq, "L2TableReadReq", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::L2TableReadReq::L2TableReadReqType,
                     "KeldaL2::L2TableReadReq::L2TableReadReqType", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::L2TableReadReq::L2TableReadReqType, "L2TableReadReqType", "")
