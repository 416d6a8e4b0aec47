// A file descriptor on the event loop.
//
// Role: a framework entity that carries an operating-system descriptor number into the activity
// manager's epoll set. Once its readability (or writability) reporting is on, every pass of the loop
// on which the descriptor is ready bumps its readableCount (writableCount) attribute, whose reactors
// hear onReadableCount() (onWritableCount()). Polling is level-triggered: a descriptor that stays
// readable is reported once on every pass until someone drains it. An error or hang-up counts as
// readable (a read then sees the end or the error) and as an exception pending.
//
// Owns: its name and its registration in the epoll set. It never opens or closes the descriptor
// number: that belongs to whoever gave it. Its reactors are ordinary framework reactors
// (FileDescriptor::NotifieeConst / Notifiee): delivered in attach order over a snapshot, a throwing
// reactor reported to its onNotificationException, zombie and inactive reactors passed over.
//
// Invariants: registered with epoll exactly when it has a descriptor (>= 0) and a reporting flag is on.
//
// Usage:
//   Qit::Ptr<Qit::FileDescriptor> fd = new Qit::FileDescriptor("KeldaL2Callback");
//   fd->descriptorIs(sock);
//   fd->notifyOnReadableIs(true);
//   struct R : Qit::FileDescriptor::Notifiee {
//     explicit R(Qit::Ptr<Qit::FileDescriptor> const& fd) { notifierIs(fd); }
//     void onReadableCount() override { ... read once ... }
//   };
//   Qit::Ptr<R> reactor = new R(fd);
//   Qit::activityManager()->runOnce();        // reactor->onReadableCount() once if sock is readable
#pragma once

#include <cstdint>

#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Qit {

class FileDescriptor : public Entity {
 public:
#define QIT_FILE_DESCRIPTOR_ATTRS(A)              \
  A(SCALAR, readableCount, ReadableCount, U64, 0) \
  A(SCALAR, writableCount, WritableCount, U64, 0) \
  A(SCALAR, exceptionPendingCount, ExceptionPendingCount, U64, 0)
  QIT_DECLARE(FileDescriptor, Entity, "Qit::FileDescriptor", QIT_FILE_DESCRIPTOR_ATTRS)
#undef QIT_FILE_DESCRIPTOR_ATTRS

  explicit FileDescriptor(Name const& name) : Entity(name) {}
  ~FileDescriptor() override;

  int descriptor() const { return descriptor_; }
  // A new number (or -1 for none) replaces the old one in the epoll set.
  void descriptorIs(int descriptor);

  bool notifyOnReadable() const { return notifyOnReadable_; }
  void notifyOnReadableIs(bool on);
  bool notifyOnWritable() const { return notifyOnWritable_; }
  void notifyOnWritableIs(bool on);

  QIT_TYPE_RECORD()

 private:
  friend class ActivityManager;
  void updatePoll();
  // Called by the loop with the epoll event bits of one pass.
  void handleEvents(std::uint32_t events);

  int descriptor_ = -1;
  bool notifyOnReadable_ = false;
  bool notifyOnWritable_ = false;
  std::uint64_t pollId_ = 0;   // key in the activity manager's table while registered, else 0
  int polledDescriptor_ = -1;  // the number registered with epoll
  std::uint32_t polledEvents_ = 0;
};

}  // namespace Qit
