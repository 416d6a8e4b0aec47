// The Linux bridge learning new sources from frames, as an anchor for the learn road's rate on the same
// machine: in a child process in a network namespace of its own, a bridge with one veth port, and N frames
// of distinct source MACs sent with sendmmsg on a packet socket bound to the veth's peer, so that every frame
// enters the bridge on its port; the bridge's forwarding database is counted afterwards. The time is the
// sending thread's CPU time over the sends (the bridge learns in the softirq the send runs on its way out of
// the kernel) and, beside it, the wall time.
//
// The commands run are fixed texts (no outside input reaches them). The namespace, with its bridge, goes with
// the child. Where the process may not make a namespace (not root, no unshare), or the bridge cannot be made,
// the result says why.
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

}  // namespace BridgeDetail

// `sources` frames of distinct sources into a fresh bridge (at most 2^24).
inline BridgeLearning linuxBridgeLearning(std::uint64_t sources) {
  BridgeLearning r;
  if (geteuid() != 0) {
    r.why = "not root: no network namespace for a bridge";
    return r;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    r.why = std::string("no pipe: ") + strerror(errno);
    return r;
  }
  fflush(nullptr);
  pid_t const pid = fork();
  if (pid < 0) {
    r.why = std::string("no child process: ") + strerror(errno);
    close(pipeFds[0]);
    close(pipeFds[1]);
    return r;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    BridgeDetail::Answer a;
    BridgeDetail::runChild(sources, &a);
    ssize_t const w = write(pipeFds[1], &a, sizeof a);
    _exit(w == static_cast<ssize_t>(sizeof a) ? 0 : 1);
  }
  close(pipeFds[1]);
  BridgeDetail::Answer a;
  std::size_t got = 0;
  while (got < sizeof a) {
    ssize_t const n = read(pipeFds[0], reinterpret_cast<char*>(&a) + got, sizeof a - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != sizeof a) {
    r.why = "the bridge's child process gave no answer";
    return r;
  }
  if (a.failed != 0) {
    r.why = a.why;
    return r;
  }
  r.ran = true;
  r.sent = a.sent;
  r.learned = a.learned;
  r.cpuNs = a.cpuNs;
  r.wallNs = a.wallNs;
  return r;
}

}  // namespace KeldaBench
