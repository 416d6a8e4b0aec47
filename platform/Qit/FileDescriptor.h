// A file descriptor on the event loop.
//
// Role: carries an operating-system descriptor number into the activity manager's epoll set. Once its
// readability (or writability) reporting is on, every pass of the loop on which the descriptor is ready
// bumps its readable (writable) count and calls each attached reactor's onReadableCount()
// (onWritableCount()). Polling is level-triggered: a descriptor that stays readable is reported once
// on every pass until someone drains it. An error or hang-up on the descriptor counts as readable (a
// read then sees the end or the error) and as an exception pending.
//
// Owns: its name, its registration in the epoll set. It never opens or closes the descriptor number:
// that belongs to whoever gave it. Borrows its reactors (they detach themselves when they go).
//
// Invariants: registered with epoll exactly when it has a descriptor (>= 0) and a reporting flag is on.
// Reactors are called in attach order over a snapshot taken before the first call; a reactor detached
// or destroyed by an earlier one is not called.
//
// Usage:
//   Qit::FileDescriptor fd("KeldaL2Callback");
//   fd.descriptorIs(sock);
//   fd.notifyOnReadableIs(true);
//   struct R : Qit::FileDescriptor::Notifiee {
//     using Notifiee::Notifiee;
//     void onReadableCount() override { ... read once ... }
//   } reactor(&fd);
//   Qit::activityManager()->runOnce();        // reactor.onReadableCount() once if sock is readable
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qit {

class FileDescriptor {
 public:
  class NotifieeConst;
  class Notifiee;

  explicit FileDescriptor(std::string name);
  FileDescriptor(FileDescriptor const&) = delete;
  FileDescriptor& operator=(FileDescriptor const&) = delete;
  virtual ~FileDescriptor();

  std::string const& name() const { return name_; }

  int descriptor() const { return descriptor_; }
  // A new number (or -1 for none) replaces the old one in the epoll set.
  void descriptorIs(int descriptor);

  bool notifyOnReadable() const { return notifyOnReadable_; }
  void notifyOnReadableIs(bool on);
  bool notifyOnWritable() const { return notifyOnWritable_; }
  void notifyOnWritableIs(bool on);

  std::uint64_t readableCount() const { return readableCount_; }
  std::uint64_t writableCount() const { return writableCount_; }
  std::uint64_t exceptionPendingCount() const { return exceptionPendingCount_; }

  // The reactor base. A reactor made on a descriptor object attaches to it; notifierIs retargets it.
  class NotifieeConst {
   public:
    explicit NotifieeConst(FileDescriptor const* notifier = nullptr);
    NotifieeConst(NotifieeConst const&) = delete;
    NotifieeConst& operator=(NotifieeConst const&) = delete;
    virtual ~NotifieeConst();

    FileDescriptor const* notifier() const { return notifier_; }
    virtual void notifierIs(FileDescriptor const* notifier);

    bool hasNotificationActive() const { return active_; }
    virtual void hasNotificationActiveIs(bool on) { active_ = on; }

    virtual void onReadableCount() {}
    virtual void onWritableCount() {}
    virtual void onExceptionPendingCount() {}

   private:
    friend class FileDescriptor;
    FileDescriptor const* notifier_ = nullptr;
    bool active_ = true;
  };

  class Notifiee : public NotifieeConst {
   public:
    explicit Notifiee(FileDescriptor* notifier = nullptr) : NotifieeConst(notifier) {}
    FileDescriptor* notifier() const { return const_cast<FileDescriptor*>(NotifieeConst::notifier()); }
  };

 private:
  friend class ActivityManager;
  friend class NotifieeConst;

  enum class Event { readable, writable, exceptionPending };
  void attach(NotifieeConst* reactor) const;
  void detach(NotifieeConst* reactor) const;
  void updatePoll();
  // Called by the loop with the epoll event bits of one pass.
  void handleEvents(std::uint32_t events);
  // False when a reactor destroyed this object.
  bool notify(Event event);

  std::string name_;
  int descriptor_ = -1;
  bool notifyOnReadable_ = false;
  bool notifyOnWritable_ = false;
  std::uint64_t readableCount_ = 0;
  std::uint64_t writableCount_ = 0;
  std::uint64_t exceptionPendingCount_ = 0;
  std::uint64_t pollId_ = 0;       // key in the activity manager's table while registered, else 0
  int polledDescriptor_ = -1;      // the number registered with epoll
  std::uint32_t polledEvents_ = 0;
  // Reactors in attach order, each with its attach number so that a walk can tell a reactor that
  // was detached (and perhaps a new one at the same address) from the one it snapshotted.
  mutable std::vector<std::pair<NotifieeConst*, std::uint64_t>> reactors_;
  mutable std::uint64_t nextAttach_ = 1;
  // Set while a delivery runs: the destructor clears the flag it points to, so the delivery stops
  // touching an object that a reactor destroyed.
  bool* aliveGuard_ = nullptr;
};

}  // namespace Qit
