// Writing a debug answer to a requester's descriptor, without ever blocking the loop.
//
// Every show operation answers over a descriptor handed in by the debug-command machinery. A requester may
// read slowly or stop reading; the agent must go on learning meanwhile. So a write never waits: what the
// descriptor takes at once goes out at once (an interrupted write retried), and the rest waits in the
// answer's queue, which the loop drains each time the descriptor can take more. The queue holds its own
// duplicate of the descriptor, so the owner may close its number whenever it likes: the requester sees the
// end of the answer once the queue is empty. Bytes written later to the same descriptor (the same socket,
// not a new one under a reused number) join the end of its queue, so an answer keeps its order.
//
// Bounds: all queued answers together hold at most `answerBytesMax` bytes and at most `answersMax`
// answers wait at once; an answer whose requester takes nothing for `answerStallMax` seconds is dropped.
// A dropped answer is logged (KELDAL2_DEBUG_ANSWER_DROPPED), its queue freed and its socket shut for
// writing, so the requester sees the answer end short; later writes to it are refused.
//
// A write error (the requester went away) ends the answer as before: the requester sees it short and
// the caller decides whether to trace it. A write to a socket never raises SIGPIPE.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Qit/Clock.h"

namespace KeldaL2 {

inline constexpr std::size_t answerBytesMax = std::size_t(64) << 20;
inline constexpr std::size_t answersMax = 32;
inline constexpr Qit::Seconds answerStallMax = 30.0;

// Writes all of `text` to `fd`, at once or through its queue; false when the answer is cut (a write
// failed, or the answer was dropped).
bool writeAllFd(int fd, std::string_view text);

// Formats as printf does and writes the text as writeAllFd does.
bool printFd(int fd, char const* format, ...) __attribute__((format(printf, 2, 3)));

// Appends to `out` as printf would format (for answers built a line at a time).
void appendFormat(std::string& out, char const* format, ...) __attribute__((format(printf, 2, 3)));

// Answers waiting in a queue, and the bytes they hold.
std::size_t answersWaiting();
std::size_t answerBytesWaiting();

}  // namespace KeldaL2
