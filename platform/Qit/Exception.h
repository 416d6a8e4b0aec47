// The framework's exceptions.
//
// Every framework error is a Qit::Exception carrying its message text. RangeException is the range
// error of text parsing, enumerator lookup and bounded values; NameInUseException is raised when an
// entity is made again under a name it already holds with other constructor values; reflection errors
// (no such attribute, bad index, unsupported operation, wrong type, unknown argument, const instance,
// cannot convert)
// each have their class so callers can tell them apart.
#pragma once

#include <exception>
#include <string>

namespace Qit {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, std::string detail = {})
      : message_(std::move(message)), detail_(std::move(detail)) {}
  char const* what() const noexcept override { return message_.c_str(); }
  std::string const& message() const { return message_; }
  // The name or text the raiser passed (an attribute or type name), for callers that check it.
  std::string const& detail() const { return detail_; }

 private:
  std::string message_;
  std::string detail_;
};

class RangeException : public Exception {
 public:
  using Exception::Exception;
};
class NameInUseException : public Exception {
 public:
  using Exception::Exception;
};
class InternalException : public Exception {
 public:
  using Exception::Exception;
};
class AttributeNotFoundException : public Exception {
 public:
  using Exception::Exception;
};
class ConstException : public Exception {
 public:
  using Exception::Exception;
};
class BadIndexAttrException : public Exception {
 public:
  using Exception::Exception;
};
class OpNotSupportedException : public Exception {
 public:
  using Exception::Exception;
};
class TypeException : public Exception {
 public:
  using Exception::Exception;
};
class UnknownArgException : public Exception {
 public:
  using Exception::Exception;
};
// A value or reference read as a type it is not (detail: the expected type's name).
class CannotConvertException : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void throwRangeException(std::string const& text);
[[noreturn]] void throwNameInUseException(std::string const& text);
[[noreturn]] void throwInternalException(std::string const& text);
// CannotConvertException "cannot convert <found> to <expected>", detail `expected`.
[[noreturn]] void throwCannotConvertException(std::string const& found, std::string const& expected);

// A range error met while reading the value of attribute `attributeName` inside a value's text form:
// raises a RangeException whose text is "<attributeName>: <original text>".
[[noreturn]] void rethrowFromDeserializeAttr(RangeException const& error, std::string const& attributeName);

}  // namespace Qit
