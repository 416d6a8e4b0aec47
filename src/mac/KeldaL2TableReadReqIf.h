// KeldaL2::L2TableReadReq and KeldaL2::L2TableReadReqIf: a request to read a chip module's whole L2 table,
// and what the MAC address state machine needs of the L2 table reader that serves such requests.
//
// Road: the debug commands "MACT_DIFF", "MACT_MISSING" and "MACT_HW_ALL" reach the MAC address state machine
// (`showMacTableMissingOrDifferent`), which queues one request per listed module and then one closing
// request (module 64) on the table reader. The reader serves them one at a time, later, on the loop: each
// module request reads that module's table; the closing request writes the answer to the requester's socket
// and closes it. The warm-restart recovery queues requests of type `recoverFromHw` the same way.
//
// The reader is its own subsystem; the MAC address state machine holds it as a counted framework object and
// reaches it through this interface, which the reader implements. A request is a plain framework value.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "Qit/Enum.h"
#include "Qit/Value.h"

namespace KeldaL2 {

class KeldaL2McastHelper;  // the multicast group manager, which the reader asks when it prints entries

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

#define KELDA_L2_TABLE_READ_REQ_ATTRS(A)                                    \
  A(SCALAR, reqType, ReqType, L2TableReadReqType, readReqInvalid)           \
  A(SCALAR, modId, ModId, ::KeldaCentral::ModId, ::KeldaCentral::ModId(64)) \
  A(SCALAR, id, Id, ::Qit::U64, 0)                                          \
  A(SCALAR, socket, Socket, ::Qit::U32, 0)
  QIT_VALUE(L2TableReadReq, Qit::Value, "KeldaL2::L2TableReadReq", KELDA_L2_TABLE_READ_REQ_ATTRS)
#undef KELDA_L2_TABLE_READ_REQ_ATTRS
};

inline Qit::String8 valueToStrep(L2TableReadReq const& v) { return v.qitStrep(); }

class L2TableReadReqIf {
 public:
  virtual ~L2TableReadReqIf() = default;
  // The multicast group manager the reader consults when it prints hardware entries.
  virtual void mcastHelperIs(KeldaL2McastHelper* mcastHelper) = 0;
  // The reader's request counter, raised by one: 1, 2, 3, ...
  virtual std::uint64_t createTransactionId() = 0;
  // Queues the request; requests are served one at a time, in queue order, on later loop passes.
  virtual void newReqIs(L2TableReadReq const& req) = 0;
};

}  // namespace KeldaL2
