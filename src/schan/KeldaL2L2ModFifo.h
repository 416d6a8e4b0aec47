// The L2 modification FIFO descriptor: the kernel device, or in simulation a local datagram socket, and
// the read of one FIFO buffer from it.
//
// The chips report their L2 table changes as FIFO records, which the kernel driver delivers through the
// character device "/dev/l2mod-fifo" (major 241, minor 0): each read returns one buffer of at most 40964
// bytes, a 4-byte header naming the chip unit, then fixed-size records. In simulation ("SIMULATION_VMID"
// set) the same buffers arrive as datagrams on the local socket "l2mod-fifo" in a private directory of the
// user: the directory the setting "KELDA_L2MOD_FIFO_DIR" names, else "$XDG_RUNTIME_DIR/keldal2", else
// "/tmp/keldal2-<uid>" (l2ModFifoSimDirectory). The simulated chip sends to the same place.
//
// l2ModFifoOpen opens the device read-only and non-blocking; when that fails it loads the kernel module
// ("/sbin/insmod /lib/modules/OrvelKernel/extra/l2mod-dma.ko"), creates the node ("/bin/mknod
// /dev/l2mod-fifo c 241 0") and opens again, twice in all with 5 ms between the attempts, and then stops
// the agent. In simulation it makes the socket safely: the socket's directory is made with mode 0700 when
// absent and must be a directory (not a link) of this user that no one else may use, so nobody else can
// place or remove anything at the socket's path; a stale socket left there by an earlier run is removed
// before the bind (anything else at the path is left alone, and the bind then fails); the socket is bound
// under a umask that gives it mode 0600, and it asks for the sender's credentials with every datagram.
// Every system call is checked: when one fails, the log message "KELDA_L2MOD_FIFO_SOCKET_UNAVAILABLE"
// says which and why, nothing is left open, and the result is -1 (the caller tries again later; the chip
// event queue every l2ModFifoOpenRetrySeconds).
//
// l2ModFifoRead makes exactly one read. A read interrupted by a signal (EINTR) or finding nothing
// (EAGAIN) is no data, not a failure; in simulation a datagram whose sender is another user, that
// carries no credentials, or that is longer than the caller's buffer, is dropped and counted. Any other
// failure stops the agent.
//
// The descriptor belongs to the caller (the MAC address state machine caches it); nothing here closes it.
// The system calls of the device open go through L2ModFifoSystem, which tests replace.
#pragma once

#include <cstdint>
#include <string>

namespace KeldaL2 {

inline constexpr char const* l2ModFifoDevice = "/dev/l2mod-fifo";
inline constexpr char const* l2ModFifoSimSocketName = "l2mod-fifo";
inline constexpr char const* l2ModFifoSimDirSetting = "KELDA_L2MOD_FIFO_DIR";
inline constexpr double l2ModFifoOpenRetrySeconds = 1.0;
inline constexpr char const* l2ModFifoInsmodCmd = "/sbin/insmod /lib/modules/OrvelKernel/extra/l2mod-dma.ko";
inline constexpr char const* l2ModFifoMknodCmd = "/bin/mknod /dev/l2mod-fifo c 241 0";
// The largest buffer one read returns: a 4-byte unit header and the records.
inline constexpr std::uint32_t l2ModFifoBufferBytes = 40964;
inline constexpr std::uint32_t l2ModFifoHeaderBytes = 4;

// The operating system as the device open uses it.
class L2ModFifoSystem {
 public:
  virtual ~L2ModFifoSystem() = default;
  virtual int openDevice(char const* path);
  // Runs a shell command; its exit status.
  virtual int run(char const* command);
  virtual void pause(double seconds);
};

// The simulation socket's directory and path, from the setting and the environment as above.
std::string l2ModFifoSimDirectory();
std::string l2ModFifoSimSocketPath();
// Makes `dir` with mode 0700 when it is absent (its parent must exist) and checks that it is a directory,
// not a link, owned by this user, with no access for group or others; false with the reason in `why`.
bool l2ModFifoPrivateDirectory(std::string const& dir, std::string* why);

// The device, or with `simulation` the socket at `socketPath` (l2ModFifoSimSocketPath() when null), whose
// directory is made or checked as above; -1 when the socket could not be made.
int l2ModFifoOpen(bool simulation, char const* socketPath = nullptr, L2ModFifoSystem* system = nullptr);

struct L2ModFifoReadResult {
  enum Kind : std::uint8_t {
    data,     // `bytes` bytes of one buffer
    empty,    // a read of 0 bytes
    noData,   // interrupted, or nothing there
    dropped,  // a datagram of another user, without credentials, or longer than the buffer
  };
  Kind kind = noData;
  std::uint32_t bytes = 0;
};

L2ModFifoReadResult l2ModFifoRead(int fd, bool simulation, std::uint8_t* buf, std::uint32_t bufBytes);

// Datagrams dropped by l2ModFifoRead in this process.
std::uint64_t l2ModFifoDroppedDatagrams();

}  // namespace KeldaL2
