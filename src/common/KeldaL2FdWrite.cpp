#include "common/KeldaL2FdWrite.h"

#include <unistd.h>

#include <cerrno>

namespace KeldaL2 {

bool writeAllFd(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t const n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace KeldaL2
