// The host common chip library's control of the L2 modification DMA driver: the kernel driver that
// delivers each chip module's L2 modification FIFO. `setDevOperStatus(device, operational, flag)` marks one
// module's device operationally up or down; the agent marks a module up when it takes it and down for a
// fast upgrade.
//
// There is no driver here: the stand-in keeps each device's status and the calls in order, so tests and
// the host harness can see what the agent asked for.
#pragma once

#include <map>
#include <vector>

namespace KeldaCommon {

class L2ModDmaDrv {
 public:
  struct Call {
    int device;
    bool operational;
    bool flag;
    friend bool operator==(Call const&, Call const&) = default;
  };

  static void setDevOperStatus(int device, bool operational, bool flag);

  // The calls so far, oldest first.
  static std::vector<Call> const& calls();
  // A device's last status; false for a device never marked.
  static bool operational(int device);
  // Forgets the calls and the statuses.
  static void reset();
};

}  // namespace KeldaCommon
