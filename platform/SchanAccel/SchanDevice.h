// The far end of a command ring: the chip that executes S-channel messages.
//
// A command ring hands every command, once filled, to the device of each chip named by the command's chip
// mask and collects the device's answer; while one command runs it shows the device the next one
// (`schanAhead`). On a switch the device is a chip behind its coprocessor; here it is the simulated chip
// (chipsim), which registers itself under its FAP id (the chip's module id) when it is made and removes
// itself when it goes. The registry also keeps whether each chip's coprocessor is attached: a detached
// chip executes nothing, and the accelerators that serve it are told of every change.
//
// The registry borrows its devices and observers: whoever registers one removes it before it is destroyed.
// It is process-wide, one instance in the platform library, so the plug-in, the simulated chips and the
// tests see the same chips.
#pragma once

#include <cstdint>
#include <vector>

namespace SchanAccel {

// What a device reports for one message, beside the answer words it writes.
struct SchanResult {
  // false: the chip did the work but its completion never reaches the ring (the batch stays in flight).
  bool completed = true;
  // true: the chip reported an S-channel error; failedAddr is the S-channel address it failed at.
  bool failed = false;
  // Before failedAddr: the result is eight bytes without padding between its fields, which the compiler
  // hands back in one register (made and read there, not stored and loaded again piecewise).
  std::uint8_t errorCode = 0;
  std::uint32_t failedAddr = 0;
};

class SchanDevice {
 public:
  virtual ~SchanDevice() = default;
  // Executes one request of reqWords 32-bit words and writes at most respWords answer words into resp,
  // which the caller has zeroed.
  virtual SchanResult schanExecute(std::uint32_t const* req, std::uint32_t reqWords, std::uint32_t* resp,
                                   std::uint32_t respWords) = 0;
  // A request of reqWords words that will be executed soon: a hint only, changes nothing. A device may
  // have the processor fetch what executing it will read; the words may be a part of the request.
  virtual void schanAhead(std::uint32_t const* /*req*/, std::uint32_t /*reqWords*/) {}
};

class SchanDeviceRegistry {
 public:
  static constexpr std::uint32_t fapIds = 128;  // FAP ids 0 to 127; 128 is the null id

  class Observer {
   public:
    virtual ~Observer() = default;
    // The coprocessor of chip fapId became attached (a device is present and not detached) or stopped being.
    virtual void onCoprocessorAttached(std::uint32_t fapId, bool attached) = 0;
  };

  static SchanDeviceRegistry& instance();

  // Registers (or, with nullptr, removes) the device of a chip; a new device starts attached.
  void deviceIs(std::uint32_t fapId, SchanDevice* device);
  SchanDevice* device(std::uint32_t fapId) const;
  // A detached chip keeps its device but executes nothing.
  void detachedIs(std::uint32_t fapId, bool detached);
  bool attached(std::uint32_t fapId) const;
  // The device of an attached chip, or null (no device, detached, or no such id): one look-up where a
  // command is run.
  SchanDevice* attachedDevice(std::uint32_t fapId) const {
    if (fapId >= fapIds || slots_[fapId].detached) return nullptr;
    return slots_[fapId].device;
  }

  void observerIs(Observer* observer);
  void observerDel(Observer* observer);

 private:
  struct Slot {
    SchanDevice* device = nullptr;
    bool detached = false;
  };
  void notify(std::uint32_t fapId, bool attached);

  Slot slots_[fapIds];
  std::vector<Observer*> observers_;
};

}  // namespace SchanAccel
