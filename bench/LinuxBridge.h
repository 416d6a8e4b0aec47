// The Linux bridge learning new sources from frames, as an anchor for the learn road's rate on the same
// machine: in a child process in a network namespace of its own, a bridge with one veth port, and N frames
// of distinct source MACs sent with sendmmsg on a packet socket bound to the veth's peer, so that every frame
// enters the bridge on its port; the bridge's forwarding database is counted afterwards. The time is the
// sending thread's CPU time over the sends (the bridge learns in the softirq the send runs on its way out of
// the kernel) and, beside it, the wall time.
//
// The commands run are fixed texts (no outside input reaches them). The namespace, with its bridge, goes with
// the child, which a helper process forks (BridgeRunner). Where the process may not make a namespace (not
// root, no unshare), or the bridge cannot be made, the result says why.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace KeldaBench {

struct BridgeLearning {
  bool ran = false;
  std::string why;  // where it did not run
  std::uint64_t sent = 0;
  std::uint64_t learned = 0;  // the bridge's learned entries on its port after the sends
  double cpuNs = 0;           // the sending thread's CPU time over the sends
  double wallNs = 0;
};

namespace BridgeDetail {

inline double clockNs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// What the child sends back through its pipe.
struct Answer {
  std::int32_t failed = 0;
  char why[200] = {};
  std::uint64_t sent = 0;
  std::uint64_t learned = 0;
  double cpuNs = 0;
  double wallNs = 0;
};

inline void fail(Answer* a, char const* what, int err) {
  a->failed = 1;
  snprintf(a->why, sizeof a->why, "%s%s%s", what, err != 0 ? ": " : "", err != 0 ? strerror(err) : "");
}

// The bridge's entries of the sent sources (02:1c:73:...) learned on its port "v0" (not the port's own,
// permanent, address, nor the peer's, which it learns from the peer's own frames).
inline std::uint64_t learnedOnPort() {
  FILE* p = popen("bridge fdb show br br0 2>/dev/null", "r");
  if (p == nullptr) return 0;
  std::uint64_t n = 0;
  char line[256];
  while (fgets(line, sizeof line, p) != nullptr) {
    if (strncmp(line, "02:1c:73:", 9) == 0 && strstr(line, "dev v0") != nullptr &&
        strstr(line, "permanent") == nullptr)
      ++n;
  }
  pclose(p);
  return n;
}

inline void runChild(std::uint64_t sources, Answer* a) {
  if (unshare(CLONE_NEWNET) != 0) return fail(a, "no network namespace of its own (unshare)", errno);
  if (system("ip link add br0 type bridge >/dev/null 2>&1 && "
             "ip link add v0 type veth peer name v1 >/dev/null 2>&1 && "
             "ip link set v0 master br0 >/dev/null 2>&1 && ip link set br0 up >/dev/null 2>&1 && "
             "ip link set v0 up >/dev/null 2>&1 && ip link set v1 up >/dev/null 2>&1") != 0)
    return fail(a, "the bridge and its veth port could not be made (ip link)", 0);
  int const fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(a, "no packet socket", errno);
  sockaddr_ll at{};
  at.sll_family = AF_PACKET;
  at.sll_protocol = 0;
  at.sll_ifindex = static_cast<int>(if_nametoindex("v1"));
  if (at.sll_ifindex == 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    int const err = errno;
    close(fd);
    return fail(a, "the packet socket could not be bound to the veth", err);
  }
  // Frames of 60 bytes: a unicast destination nobody has, source 02:1c:73:xx:xx:xx (i), a local
  // experimental ethertype.
  constexpr std::size_t kFrame = 60, kBatch = 256;
  std::vector<std::uint8_t> frames(kFrame * kBatch, 0);
  std::vector<iovec> iov(kBatch);
  std::vector<mmsghdr> msgs(kBatch);
  for (std::size_t i = 0; i < kBatch; ++i) {
    std::uint8_t* f = frames.data() + i * kFrame;
    std::uint8_t const dst[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    memcpy(f, dst, 6);
    f[6] = 0x02, f[7] = 0x1c, f[8] = 0x73;
    f[12] = 0x88, f[13] = 0xb5;
    iov[i] = {f, kFrame};
    msgs[i] = {};
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  double const cpu0 = clockNs(CLOCK_THREAD_CPUTIME_ID), wall0 = clockNs(CLOCK_MONOTONIC);
  std::uint64_t next = 1;
  while (next <= sources) {
    std::size_t const n = static_cast<std::size_t>(std::min<std::uint64_t>(kBatch, sources - next + 1));
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t* f = frames.data() + i * kFrame;
      std::uint64_t const s = next + i;
      f[9] = std::uint8_t(s >> 16), f[10] = std::uint8_t(s >> 8), f[11] = std::uint8_t(s);
    }
    std::size_t done = 0;
    while (done < n) {
      int const k = sendmmsg(fd, msgs.data() + done, static_cast<unsigned>(n - done), 0);
      if (k < 0) {
        if (errno == EINTR || errno == ENOBUFS || errno == EAGAIN) continue;
        int const err = errno;
        close(fd);
        return fail(a, "sendmmsg on the packet socket failed", err);
      }
      done += static_cast<std::size_t>(k);
    }
    a->sent += n;
    next += n;
  }
  a->cpuNs = clockNs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
  a->wallNs = clockNs(CLOCK_MONOTONIC) - wall0;
  close(fd);
  a->learned = learnedOnPort();
}

// Reads or writes all `bytes` of a stream socket, through interruptions; false at its end or on an error
// (a write to a peer gone is one, not a signal).
inline bool readAll(int fd, void* to, std::size_t bytes) {
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t const n = read(fd, static_cast<char*>(to) + got, bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

inline bool writeAll(int fd, void const* from, std::size_t bytes) {
  std::size_t put = 0;
  while (put < bytes) {
    ssize_t const n = send(fd, static_cast<char const*>(from) + put, bytes - put, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    put += static_cast<std::size_t>(n);
  }
  return true;
}

// A connected pair of stream sockets, closed on exec; false (and `why` set) when the system has none.
inline bool socketPair(int fds[2], Answer* why) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) return true;
  fail(why, "no socket pair", errno);
  return false;
}

// One burst in a child process of this one (runChild), its answer read back.
inline Answer childBurst(std::uint64_t sources) {
  Answer a;
  int link[2];
  if (!socketPair(link, &a)) return a;
  fflush(nullptr);
  pid_t const pid = fork();
  if (pid < 0) {
    fail(&a, "no child process", errno);
    close(link[0]);
    close(link[1]);
    return a;
  }
  if (pid == 0) {
    close(link[0]);
    Answer c;
    runChild(sources, &c);
    _exit(writeAll(link[1], &c, sizeof c) ? 0 : 1);
  }
  close(link[1]);
  bool const got = readAll(link[0], &a, sizeof a);
  close(link[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!got) {
    a = Answer{};
    fail(&a, "the bridge's child process gave no answer", 0);
  }
  return a;
}

inline BridgeLearning learningOf(Answer const& a) {
  BridgeLearning r;
  if (a.failed != 0) {
    r.why.assign(a.why, strnlen(a.why, sizeof a.why));
    return r;
  }
  r.ran = true;
  r.sent = a.sent;
  r.learned = a.learned;
  r.cpuNs = a.cpuNs;
  r.wallNs = a.wallNs;
  return r;
}

}  // namespace BridgeDetail

// Bursts of `sources` frames of distinct sources (at most 2^24), each into a fresh bridge, run by a helper
// process forked at the first burst and kept until the runner goes; the helper's own child makes each
// burst's namespace (the commands it runs fork from the small helper too). The benchmark's process forks
// once, before its own work has grown it: every fork marks the whole process memory copy-on-write, and a
// road timed after a fork of the grown process would take a page fault at the first write of each page it
// reuses (about a fifth of the learn road's burst).
class BridgeRunner {
 public:
  BridgeRunner() = default;
  BridgeRunner(BridgeRunner const&) = delete;
  BridgeRunner& operator=(BridgeRunner const&) = delete;
  ~BridgeRunner() {
    if (helper_ < 0) return;
    // The end of its requests ends the helper.
    close(link_);
    int status = 0;
    while (waitpid(helper_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  BridgeLearning learn(std::uint64_t sources) {
    BridgeLearning r;
    if (geteuid() != 0) {
      r.why = "not root: no network namespace for a bridge";
      return r;
    }
    if (helper_ < 0 && !start(&r.why)) return r;
    BridgeDetail::Answer a;
    if (!BridgeDetail::writeAll(link_, &sources, sizeof sources) ||
        !BridgeDetail::readAll(link_, &a, sizeof a)) {
      r.why = "the bridge's helper process gave no answer";
      return r;
    }
    return BridgeDetail::learningOf(a);
  }

 private:
  bool start(std::string* why) {
    int link[2];
    BridgeDetail::Answer failed;
    if (!BridgeDetail::socketPair(link, &failed)) {
      *why = BridgeDetail::learningOf(failed).why;
      return false;
    }
    fflush(nullptr);
    pid_t const pid = fork();
    if (pid < 0) {
      *why = std::string("no helper process: ") + strerror(errno);
      close(link[0]);
      close(link[1]);
      return false;
    }
    if (pid == 0) {
      close(link[0]);
      std::uint64_t sources = 0;
      while (BridgeDetail::readAll(link[1], &sources, sizeof sources)) {
        BridgeDetail::Answer const a = BridgeDetail::childBurst(sources);
        if (!BridgeDetail::writeAll(link[1], &a, sizeof a)) break;
      }
      _exit(0);
    }
    close(link[1]);
    helper_ = pid;
    link_ = link[0];
    return true;
  }

  pid_t helper_ = -1;
  int link_ = -1;  // to the helper: a burst's source count in, its BridgeDetail::Answer back
};

}  // namespace KeldaBench
