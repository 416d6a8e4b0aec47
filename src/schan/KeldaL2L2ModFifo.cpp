/*
 * Opens the descriptor that L2 modification buffers are read from, and reads one buffer at a time
 * from it. l2ModFifoOpen takes one of two paths by its simulation flag: the kernel device, where a
 * lasting failure asserts, or a local datagram socket, where a failure is logged and answered with
 * -1. l2ModFifoRead must be given the same flag as the open, because only its socket path looks
 * for the sender's credentials.
 */
#include "schan/KeldaL2L2ModFifo.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Qit/Assert.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2EventSm");
  return handle;
}

std::uint64_t dropped = 0;

// The device's open traces on the FIFO intake's facility, beside the intake's own reads.
int openDevice(L2ModFifoSystem& sys) {
  // A device that is already there costs one open and no command. Otherwise at most two rounds
  // follow, traced as retries 2 and 1; the pause comes after the first failed round only, since
  // nothing is tried after the second.
  int fd = sys.openDevice(l2ModFifoDevice);
  for (int retries = 2; fd < 0 && retries > 0; --retries) {
    QTRACE(eventHandlerTrace(), 0,
           "Loading l2mod-dma kernel module and creating device"
               << " file retries " << retries);
    sys.run(l2ModFifoInsmodCmd);
    // Neither command's status decides anything: insmod or mknod may fail, for example because the
    // module or node already exists, as long as the open that follows works.
    int const rc = sys.run(l2ModFifoMknodCmd);
    fd = sys.openDevice(l2ModFifoDevice);
    if (fd < 0) {
      QTRACE(eventHandlerTrace(), 0, "failed to open device file rc " << rc);
      if (retries > 1) sys.pause(0.005);
    }
  }
  QIT_ASSERT_TEXT(fd >= 0, "retries");
  return fd;
}

Qit::LogHandle KELDA_L2MOD_FIFO_SOCKET_UNAVAILABLE(
    "KELDA_L2MOD_FIFO_SOCKET_UNAVAILABLE", Qit::logWarning,
    "The simulated L2 modification FIFO socket %s cannot be opened: %s",
    "The agent cannot receive the simulated chips' L2 table changes until the socket opens; it tries again "
    "every second.",
    "Make sure the socket's directory is the user's own, with no access for others, and that nothing but a "
    "socket of an earlier run lies at the socket's path.",
    0.0, 1.0, 0);

// Reads errno, so it must be called straight after the failing call, before anything that may
// change errno.
std::string errnoText(std::string const& call) { return call + ": " + std::strerror(errno); }

// Refuses with `why`: logs, closes `fd` when open, and answers -1.
int refuse(std::string const& path, std::string const& why, int fd) {
  QTRACE(trace(), 0, "l2ModFifoOpen " << path << ": " << why);
  Qit::log(KELDA_L2MOD_FIFO_SOCKET_UNAVAILABLE, path, why);
  // The reason is finished text by now, so close may change errno without spoiling it.
  if (fd >= 0) close(fd);
  return -1;
}

int openSocket(std::string const& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must hold the path and a terminating zero: with its 108 bytes on Linux, the longest
  // path taken is 107 characters.
  if (path.empty() || path.size() >= sizeof addr.sun_path)
    return refuse(
        path, "the path is empty or longer than " + std::to_string(sizeof addr.sun_path - 1) + " characters",
        -1);
  // A bare name such as "fifo" gives ".", "/a/fifo" gives "/a", and "/fifo" gives an empty string,
  // which the check below turns into "/".
  std::string const dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  std::string why;
  if (!l2ModFifoPrivateDirectory(dir.empty() ? "/" : dir, &why)) return refuse(path, why, -1);
  // The address was zeroed above, so the copied path is already terminated.
  std::memcpy(addr.sun_path, path.c_str(), path.size());

  // Non-blocking, so that a read with nothing queued fails with EAGAIN, which l2ModFifoRead
  // answers as noData, instead of holding up the caller.
  int const fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return refuse(path, errnoText("socket"), -1);
  int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
    return refuse(path, errnoText("setsockopt SO_REUSEADDR"), fd);
  // Set before the bind, so that credentials are already asked for when the first sender can reach
  // the socket; l2ModFifoRead drops datagrams without them.
  if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
    return refuse(path, errnoText("setsockopt SO_PASSCRED"), fd);
  // A socket left by an earlier run would make the bind fail; anything else at the path is not ours. The
  // directory is private, so nothing can change at the path between the look and the removal.
  struct stat st {};
  // lstat does not follow links, so a link at the path, even one to a socket, is refused and left
  // in place.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return refuse(path, "something other than a socket is at the path", fd);
    QTRACE(trace(), 3, "l2ModFifoOpen removing stale socket " << path);
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return refuse(path, errnoText("unlink"), fd);
  } else if (errno != ENOENT) {
    return refuse(path, errnoText("lstat"), fd);
  }
  // bind creates the file with mode 0777 less the umask: 0777 & ~0177 = 0600. The umask belongs to
  // the whole process, so it is put back at once, with bind's errno saved across the call.
  mode_t const old = umask(0177);
  int const bound = bind(fd, reinterpret_cast<sockaddr const*>(&addr), sizeof addr);
  int const bindErrno = errno;
  umask(old);
  if (bound != 0) {
    errno = bindErrno;
    return refuse(path, errnoText("bind"), fd);
  }
  if (chmod(path.c_str(), 0600) != 0) {
    // The text is made before the unlink, which may overwrite errno. The file has to go because
    // the bind has already created it.
    std::string const failed = errnoText("chmod");
    unlink(path.c_str());
    return refuse(path, failed, fd);
  }
  return fd;
}

}  // namespace

int L2ModFifoSystem::openDevice(char const* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

int L2ModFifoSystem::run(char const* command) { return std::system(command); }

void L2ModFifoSystem::pause(double seconds) { usleep(static_cast<useconds_t>(seconds * 1e6)); }

std::string l2ModFifoSimDirectory() {
  char const* setting = std::getenv(l2ModFifoSimDirSetting);
  // A setting that is present but empty counts as absent. XDG_RUNTIME_DIR is used only when it is
  // an absolute path; otherwise user 1000, say, gets "/tmp/keldal2-1000".
  if (setting != nullptr && *setting != '\0') return setting;
  char const* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/keldal2";
  return "/tmp/keldal2-" + std::to_string(geteuid());
}

std::string l2ModFifoSimSocketPath() { return l2ModFifoSimDirectory() + "/" + l2ModFifoSimSocketName; }

bool l2ModFifoPrivateDirectory(std::string const& dir, std::string* why) {
  // An existing path is no error here, so a directory just made and one found there go through the
  // same checks below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = errnoText("mkdir " + dir);
    return false;
  }
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    *why = errnoText("lstat " + dir);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = "the directory " + dir + " is not a directory (or is a link)";
    return false;
  }
  if (st.st_uid != geteuid()) {
    *why = "the directory " + dir + " belongs to user " + std::to_string(st.st_uid) + ", not to user " +
           std::to_string(geteuid());
    return false;
  }
  // Any group or other bit refuses the directory: 0750 & 077 = 050, reported as mode 750.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    *why = "the directory " + dir + " has mode " + mode + "; others must have no access (0700)";
    return false;
  }
  return true;
}

int l2ModFifoOpen(bool simulation, char const* socketPath, L2ModFifoSystem* system) {
  if (simulation)
    return openSocket(socketPath != nullptr ? std::string(socketPath) : l2ModFifoSimSocketPath());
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
    // Room for exactly one credentials message, aligned because the control data is read through
    // cmsghdr pointers.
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
      // The sender is checked before the length, and a datagram of 0 bytes is checked too, so
      // another user's empty datagram is answered as dropped, not empty.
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
        // recvmsg returns only the bytes that fitted, so `n` alone would look like a full buffer;
        // the flag is what tells a cut-off datagram apart.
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
      // Still the default result: kind noData, 0 bytes.
      return result;
    }
    // A descriptor that cannot be read any more: the agent stops, the system's reason on standard error.
    QTRACE(eventHandlerTrace(), 8,
           "readMacEvents"
               << ": invalid buf len");
    // The trace above may have changed errno, and perror prints the reason from it.
    errno = err;
    std::perror("read");
    QIT_ASSERT(0);
  }
  result.kind = n == 0 ? L2ModFifoReadResult::empty : L2ModFifoReadResult::data;
  // `n` lies between 0 and bufBytes here, so the narrowing loses nothing.
  result.bytes = static_cast<std::uint32_t>(n);
  return result;
}

std::uint64_t l2ModFifoDroppedDatagrams() { return dropped; }

}  // namespace KeldaL2
