// The exceptions of the shared-memory table library. A read of a table that the library finds corrupt
// (a lookup, the start or a step of a walk) raises Kimbo::CorruptionDetectedException; the reader hands its
// `msg()` to the table's `corruptionDetected` and goes on as if the entry were absent or the walk ended.
#pragma once

#include <exception>
#include <string>

namespace Kimbo {

class Exception : public std::exception {
 public:
  explicit Exception(std::string msg) : msg_(std::move(msg)) {}
  char const* what() const noexcept override { return msg_.c_str(); }
  std::string const& msg() const { return msg_; }

 private:
  std::string msg_;
};

class CorruptionDetectedException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace Kimbo
