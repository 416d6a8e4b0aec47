// KeldaL2::L2TableReadReq: one request to read the whole L2 table of one chip module.
//
// Role on the MAC road: the unit of work of the L2 table reader (L2TableReadSm), which queues requests and
// serves them one at a time. The staging status machine makes `recoverFromHw` requests after a warm restart;
// the debug commands "MACT_DIFF", "MACT_MISSING" and "MACT_HW_ALL" make one request per named module and one
// closing request without module (64), all carrying the requester's socket.
//
// A value (copied, compared attribute by attribute; it owns nothing) of four attributes: the kind, the module
// read, the transaction id drawn from the reader's counter and the requester's socket (0 for recovery).
//
// Text form: "Value('KeldaL2::L2TableReadReq', ** {'reqType': 'recoverFromHw', 'modId': 5, 'id': 1,
// 'socket': 0})"; a kind number without a name prints as 'L2TableReadReq::L2TableReadReqType(7)'. The
// parser takes the attributes in any order and any subset.
#pragma once

#include <ostream>

#include "KeldaCentral/ModId.h"
#include "Qit/Enum.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"

namespace KeldaL2 {

class L2TableReadReq : public Qit::Value {
 public:
#define KELDA_L2_TABLE_READ_REQ_TYPES(E) \
  E(readReqInvalid, 0)                   \
  E(recoverFromHw, 1)                    \
  E(showMacTblDiff, 2)                   \
  E(showMacTblMissing, 3)                \
  E(showMacTblHwAll, 4)
  QIT_NESTED_ENUM(L2TableReadReqType, Qit::U32, "L2TableReadReq::L2TableReadReqType",
                  KELDA_L2_TABLE_READ_REQ_TYPES)
#undef KELDA_L2_TABLE_READ_REQ_TYPES

  // A request is made of its kind, module and transaction id, with socket 0; only the socket is set later
  // (the debug commands give theirs).
#define KELDA_L2_TABLE_READ_REQ_ATTRS(A)                      \
  A(RO, reqType, ReqType, L2TableReadReqType, readReqInvalid) \
  A(RO, modId, ModId, ::KeldaCentral::ModId, 64)              \
  A(RO, id, Id, ::Qit::U64, 0)                                \
  A(NOARG, socket, Socket, ::Qit::U32, 0)
  QIT_VALUE(L2TableReadReq, Qit::Value, "KeldaL2::L2TableReadReq", KELDA_L2_TABLE_READ_REQ_ATTRS)
#undef KELDA_L2_TABLE_READ_REQ_ATTRS
};

// The text form (also written by operator<<).
inline Qit::String8 valueToStrep(L2TableReadReq const& v) { return v.qitStrep(); }

}  // namespace KeldaL2
