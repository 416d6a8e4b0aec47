// The L2 modification FIFO descriptor: the kernel device, or in simulation a local datagram socket, and
// the read of one FIFO buffer from it.
//
// The chips report their L2 table changes as FIFO records, which the kernel driver delivers through the
// character device "/dev/l2mod-fifo" (major 241, minor 0): each read returns one buffer of at most 40964
// bytes, a 4-byte header naming the chip unit, then fixed-size records. In simulation ("SIMULATION_VMID"
// set) the same buffers arrive as datagrams on the local socket "/tmp/l2mod-fifo".
//
// l2ModFifoOpen opens the device read-only and non-blocking; when that fails it loads the kernel module
// ("/sbin/insmod /lib/modules/OrvelKernel/extra/l2mod-dma.ko"), creates the node ("/bin/mknod
// /dev/l2mod-fifo c 241 0") and opens again, twice in all with 5 ms between the attempts, and then stops
// the agent. In simulation it makes the socket safely: a stale socket left at the path by an earlier run
// is removed before the bind (anything else at the path is left alone, and the bind then fails), the
// socket is bound under a umask that gives it mode 0600, and it asks for the sender's credentials with
// every datagram. A failed option or bind stops the agent.
//
// l2ModFifoRead makes exactly one read. A read interrupted by a signal (EINTR) or finding nothing
// (EAGAIN) is no data, not a failure; in simulation a datagram whose sender is another user, that
// carries no credentials, or that is longer than the caller's buffer, is dropped and counted. Any other
// failure stops the agent.
//
// The descriptor belongs to the caller (the MAC address state machine caches it); nothing here closes it.
// The system calls of the open go through L2ModFifoSystem, which tests replace.
#pragma once

#include <cstdint>
#include <string>

namespace KeldaL2 {

inline constexpr char const* l2ModFifoDevice = "/dev/l2mod-fifo";
inline constexpr char const* l2ModFifoSimSocket = "/tmp/l2mod-fifo";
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

// The device, or with `simulation` the socket at `socketPath`.
int l2ModFifoOpen(bool simulation, char const* socketPath = l2ModFifoSimSocket,
                  L2ModFifoSystem* system = nullptr);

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
