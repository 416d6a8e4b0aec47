#include "schan/KeldaL2L2ModFifo.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2EventSm");
  return handle;
}

std::uint64_t dropped = 0;

int openDevice(L2ModFifoSystem& sys) {
  int fd = sys.openDevice(l2ModFifoDevice);
  for (int retries = 2; fd < 0 && retries > 0; --retries) {
    QTRACE(trace(), 0,
           "Loading l2mod-dma kernel module and creating device"
               << " file retries " << retries);
    sys.run(l2ModFifoInsmodCmd);
    int const rc = sys.run(l2ModFifoMknodCmd);
    fd = sys.openDevice(l2ModFifoDevice);
    if (fd < 0) {
      QTRACE(trace(), 0, "failed to open device file rc " << rc);
      if (retries > 1) sys.pause(0.005);
    }
  }
  QIT_ASSERT(fd >= 0);
  return fd;
}

int openSocket(char const* path) {
  int const fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  QIT_ASSERT(fd >= 0);
  int on = 1;
  QIT_ASSERT(setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0);
  QIT_ASSERT(setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  QIT_ASSERT(std::strlen(path) < sizeof addr.sun_path);
  std::strncpy(addr.sun_path, path, sizeof addr.sun_path - 1);
  // A socket left by an earlier run would make the bind fail; anything else at the path is not ours.
  struct stat st {};
  if (lstat(path, &st) == 0 && S_ISSOCK(st.st_mode)) {
    QTRACE(trace(), 3, "l2ModFifoOpen removing stale socket " << path);
    unlink(path);
  }
  mode_t const old = umask(0177);
  int const bound = bind(fd, reinterpret_cast<sockaddr const*>(&addr), sizeof addr);
  umask(old);
  if (bound != 0) {
    QTRACE(trace(), 0, "l2ModFifoOpen bind " << path << " failed: " << std::strerror(errno));
    close(fd);
  }
  QIT_ASSERT(bound == 0);
  chmod(path, 0600);
  return fd;
}

}  // namespace

int L2ModFifoSystem::openDevice(char const* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

int L2ModFifoSystem::run(char const* command) { return std::system(command); }

void L2ModFifoSystem::pause(double seconds) { usleep(static_cast<useconds_t>(seconds * 1e6)); }

int l2ModFifoOpen(bool simulation, char const* socketPath, L2ModFifoSystem* system) {
  if (simulation) return openSocket(socketPath);
  L2ModFifoSystem real;
  return openDevice(system != nullptr ? *system : real);
}

L2ModFifoReadResult l2ModFifoRead(int fd, bool simulation, std::uint8_t* buf, std::uint32_t bufBytes) {
  L2ModFifoReadResult result;
  ssize_t n;
  if (!simulation) {
    n = read(fd, buf, bufBytes);
  } else {
    iovec iov{buf, bufBytes};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    n = recvmsg(fd, &msg, 0);
    if (n >= 0) {
      ucred const* cred = nullptr;
      for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
          cred = reinterpret_cast<ucred const*>(CMSG_DATA(c));
        }
      }
      if (cred == nullptr || cred->uid != geteuid()) {
        ++dropped;
        QTRACE(trace(), 0,
               "l2ModFifoRead dropped a datagram of " << n << " bytes from uid "
                                                      << (cred != nullptr ? long(cred->uid) : -1L));
        result.kind = L2ModFifoReadResult::dropped;
        return result;
      }
      // A datagram longer than the buffer is no FIFO buffer: its cut-off records would be lost unseen.
      if ((msg.msg_flags & MSG_TRUNC) != 0) {
        ++dropped;
        QTRACE(trace(), 0,
               "l2ModFifoRead dropped a datagram longer than the buffer of " << bufBytes << " bytes");
        result.kind = L2ModFifoReadResult::dropped;
        return result;
      }
    }
  }
  if (n < 0) {
    int const err = errno;
    if (err == EINTR || err == EAGAIN || err == EWOULDBLOCK) {
      QTRACE(trace(), 8, "l2ModFifoRead no data: " << std::strerror(err));
      return result;
    }
    QTRACE(trace(), 0, "l2ModFifoRead failed: " << std::strerror(err));
  }
  QIT_ASSERT(n >= 0);
  result.kind = n == 0 ? L2ModFifoReadResult::empty : L2ModFifoReadResult::data;
  result.bytes = static_cast<std::uint32_t>(n);
  return result;
}

std::uint64_t l2ModFifoDroppedDatagrams() { return dropped; }

}  // namespace KeldaL2
