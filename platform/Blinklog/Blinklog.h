// The ring-buffer trace.
//
// Role: a compact, always-on record of what the agent did lately, kept in a file so that it survives a
// crash. The agent initialises it once at start (Blinklog::initialize with the file name and ten ring
// sizes); from then on BLINKLOG(level, format, args...) statements store one fixed-size record each:
// the time, a global sequence number, the message's id and its arguments in binary. The format text
// and the source position are stored once per message, in the file's message table, on the message's
// first use. Nothing is formatted on the hot road: Blinklog::readFile() turns a file back into lines.
//
// File: a header, the message table, then one ring per level 0 to 9. Ring i holds sizes[i] KiB of
// 128-byte records; when full, the oldest record of that level is overwritten. The file is mapped
// into memory and written in place, so it is current at every moment.
//
// Name: "%d" in the name is replaced by the process id; ".blg" is the caller's. A relative name is
// placed in the directory given, else in $BLINKLOGDIR, else in /tmp.
//
// Invariants: initialised at most once per open (a second initialize while open is refused and
// returns false); records are written only while open; a string argument is cut to the
// initialisation's maximum string length and arguments that do not fit a record are dropped (the
// record is marked truncated). Everything in the file is fixed-width and the same on 32 and 64 bits.
//
// Usage:
//   Blinklog::initialize("agent-%d.blg", {128, 320, 320, 320, 320, 320, 320, 640, 640, 640}, nullptr, 0, 24);
//   BLINKLOG(1, "handleAddrOp cmd: %d mac %s vlan %u", cmd != nullptr, mac.stringValue(), vlan);
//   BLINKLOG_LIST(1, "cmd: %d vlan %u", {Blinklog::arg(cmd != nullptr), Blinklog::arg(vlan)});  // the same
//   { BLINKLOG_BLOCK_TIMER(0, "handleCmd"); ... }   // records how long the block took
//   for (auto& e : Blinklog::readFile(Blinklog::fileName())) std::cout << e.text << "\n";
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Qit/Format.h"

namespace Blinklog {

inline constexpr int levels = 10;
// Ring sizes per level, in KiB.
using SizeSpec = std::array<std::uint32_t, levels>;

inline constexpr std::uint32_t recordBytes = 128;
inline constexpr std::uint32_t messageSlots = 2048;

// Opens (creates or empties) the trace file. Returns false when already open, when another process has
// the file open for its trace (it is never emptied under that process), or when the file cannot be made
// (the agent goes on without a ring-buffer trace). `directory` null: $BLINKLOGDIR or /tmp.
// `flags` is kept in the header; `maxStringBytes` cuts each string argument (at most 96).
bool initialize(char const* name, SizeSpec const& sizes, char const* directory, int flags,
                int maxStringBytes);
namespace detail {
// The mapped file while it is open, else null.
extern unsigned char* mapped;
}  // namespace detail
// Inline: every BLINKLOG statement asks, on and off the hot roads.
inline bool isOpen() { return detail::mapped != nullptr; }
// The path of the open file (empty when closed).
std::string const& fileName();
// Pushes the mapped pages to the file.
void flush();
// Closes the file (tests, orderly shutdown); a later initialize opens a new one.
void close();

// One argument as stored.
struct Arg {
  enum class Type : std::uint8_t { none, u64, i64, f64, boolean, text };
  Type type = Type::none;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0.0;
  std::string s;
};

template <class T>
Arg arg(T const& value) {
  using D = std::decay_t<T>;
  Arg a;
  if constexpr (std::is_same_v<D, bool>) {
    a.type = Arg::Type::boolean;
    a.u = value;
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    a.type = Arg::Type::i64;
    a.i = value;
  } else if constexpr (std::is_integral_v<D>) {
    a.type = Arg::Type::u64;
    a.u = value;
  } else if constexpr (std::is_floating_point_v<D>) {
    a.type = Arg::Type::f64;
    a.d = value;
  } else if constexpr (std::is_enum_v<D> && !Qit::HasStringValue<D> && !Qit::Streamable<D>) {
    a.type = Arg::Type::i64;
    a.i = static_cast<std::int64_t>(value);
  } else {
    a.type = Arg::Type::text;
    a.s = Qit::argumentText(value);
  }
  return a;
}

// One message: a format and its source position, registered in the file on first use.
class Message {
 public:
  // Constant: a message statement's static is made without a guard.
  constexpr Message(int level, char const* format, char const* file, int line)
      : level_(level < 0         ? 0
               : level >= levels ? levels - 1
                                 : level),
        format_(format),
        file_(file),
        line_(line) {}

  template <class... Args>
  void write(Args const&... args) {
    if (!isOpen()) return;
    Arg const list[] = {arg(args)..., Arg{}};
    writeArgs(list, sizeof...(Args));
  }
  void writeArgs(Arg const* args, std::size_t count);

 private:
  int level_;
  char const* format_;
  char const* file_;
  int line_;
  std::uint32_t id_ = 0;
  std::uint64_t generation_ = 0;  // of the open file the id belongs to
};

// Records the time a scope took, as a message "<name> took %f s" at `level`. The clock is read only while
// the trace is open: a scope that starts with it closed records nothing.
class BlockTimer {
 public:
  explicit BlockTimer(Message* message) : message_(message), timed_(isOpen()) {
    if (timed_) start_ = std::chrono::steady_clock::now();
  }
  ~BlockTimer() {
    if (timed_) finish();
  }
  BlockTimer(BlockTimer const&) = delete;
  BlockTimer& operator=(BlockTimer const&) = delete;

 private:
  // Records the time taken, when the trace is still open.
  void finish();

  Message* message_;
  bool timed_;
  std::chrono::steady_clock::time_point start_;
};

// A record read back from a file.
struct Entry {
  int level;
  std::uint64_t sequence;
  double time;
  std::string format;
  std::string file;
  int line;
  std::string text;  // the format filled from the stored arguments
  bool truncated;
};

// Reads a trace file: every record still in the rings, oldest first (by sequence). An unreadable or
// malformed file gives no entries.
std::vector<Entry> readFile(std::string const& path);

}  // namespace Blinklog

// BLINKLOG(level, format, args...): one record, when the trace is open. The format is printf-style.
#define BLINKLOG(level, format, ...)                                                      \
  do {                                                                                    \
    if (::Blinklog::isOpen()) {                                                           \
      static ::Blinklog::Message blinklogMessage_((level), (format), __FILE__, __LINE__); \
      blinklogMessage_.write(__VA_ARGS__);                                                \
    }                                                                                     \
  } while (0)

// BLINKLOG_LIST(level, format, {Blinklog::arg(a), Blinklog::arg(b), ...}): the record BLINKLOG(level,
// format, a, b, ...) writes, its values gathered in one list first (a line with many values). The list is
// not evaluated while the trace is closed.
#define BLINKLOG_LIST(level, format, ...)                                                        \
  do {                                                                                           \
    if (::Blinklog::isOpen()) {                                                                  \
      static ::Blinklog::Message blinklogMessage_((level), (format), __FILE__, __LINE__);        \
      ::Blinklog::Arg const blinklogList_[] = __VA_ARGS__;                                       \
      blinklogMessage_.writeArgs(blinklogList_, sizeof blinklogList_ / sizeof blinklogList_[0]); \
    }                                                                                            \
  } while (0)

#define BLINKLOG_CAT2_(a, b) a##b
#define BLINKLOG_CAT_(a, b) BLINKLOG_CAT2_(a, b)
#define BLINKLOG_BLOCK_TIMER(level, name)                                                               \
  static ::Blinklog::Message BLINKLOG_CAT_(blinklogTimerMessage_, __LINE__)((level), name " took %f s", \
                                                                            __FILE__, __LINE__);        \
  ::Blinklog::BlockTimer BLINKLOG_CAT_(blinklogTimer_,                                                  \
                                       __LINE__)(&BLINKLOG_CAT_(blinklogTimerMessage_, __LINE__))
