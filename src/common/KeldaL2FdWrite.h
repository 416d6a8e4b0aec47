// Writing a debug answer to a requester's descriptor.
//
// Every show operation answers over a descriptor handed in by the debug-command machinery; a short write
// is continued and an interrupted one retried, so a long answer arrives whole. A write error ends the answer
// (the requester sees it short); the caller decides whether to trace it.
#pragma once

#include <string_view>

namespace KeldaL2 {

// Writes all of `text` to `fd`; false when a write failed before the end.
bool writeAllFd(int fd, std::string_view text);

}  // namespace KeldaL2
