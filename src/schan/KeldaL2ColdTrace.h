// KELDA_QTRACE: QTRACE (Qit/Trace.h) with its formatting in a function of its own.
//
// QTRACE formats into a string stream on the caller's frame: every function that holds one reserves the
// stream's few hundred bytes and saves every callee-saved register on each call, traced or not. The MAC
// command road's per-command functions (one call per MAC command and module) take this form instead: the
// same test of the process word inline, and the same line, handle, level, file, line number and function
// name formatted in an out-of-line cold lambda, so that the caller's frame is only its own. The statement's
// expression may not name a structured binding (a lambda cannot capture one).
#pragma once

#include <sstream>

#include "Qit/Trace.h"

#define KELDA_QTRACE(handle, level, expr)                                                              \
  do {                                                                                                 \
    if (__builtin_expect(::Qit::TraceHandle::anyFormats(), 0)) {                                       \
      char const* const keldaTraceFunc_ = __func__;                                                    \
      [&]() __attribute__((cold, noinline)) {                                                          \
        ::Qit::TraceHandle& qitTraceHandle_ = (handle);                                                \
        if (qitTraceHandle_.formats(level)) {                                                          \
          std::ostringstream qitTraceStream_;                                                          \
          qitTraceStream_ << expr;                                                                     \
          ::Qit::traceHelper(qitTraceHandle_.component(), "<unknown>", qitTraceStream_.str(), (level), \
                             qitTraceHandle_.enabled(level), __FILE__, __LINE__, keldaTraceFunc_);     \
        }                                                                                              \
      }                                                                                                \
      ();                                                                                              \
    }                                                                                                  \
  } while (0)
