#include "Qit/FileDescriptor.h"

#include <sys/epoll.h>

#include <algorithm>

#include "Qit/ActivityManager.h"

namespace Qit {

FileDescriptor::FileDescriptor(std::string name) : name_(std::move(name)) {}

FileDescriptor::~FileDescriptor() {
  if (aliveGuard_) *aliveGuard_ = false;
  if (pollId_ != 0) activityManager()->pollDel(pollId_, polledDescriptor_);
  for (auto& [reactor, serial] : reactors_)
    if (reactor) reactor->notifier_ = nullptr;
}

void FileDescriptor::descriptorIs(int descriptor) {
  if (descriptor < 0) descriptor = -1;
  if (descriptor == descriptor_) return;
  descriptor_ = descriptor;
  updatePoll();
}

void FileDescriptor::notifyOnReadableIs(bool on) {
  if (on == notifyOnReadable_) return;
  notifyOnReadable_ = on;
  updatePoll();
}

void FileDescriptor::notifyOnWritableIs(bool on) {
  if (on == notifyOnWritable_) return;
  notifyOnWritable_ = on;
  updatePoll();
}

void FileDescriptor::updatePoll() {
  std::uint32_t events = 0;
  if (descriptor_ >= 0) {
    if (notifyOnReadable_) events |= EPOLLIN | EPOLLPRI;
    if (notifyOnWritable_) events |= EPOLLOUT;
  }
  ActivityManager* manager = activityManager();
  if (pollId_ != 0 && (events == 0 || polledDescriptor_ != descriptor_)) {
    manager->pollDel(pollId_, polledDescriptor_);
    pollId_ = 0;
    polledDescriptor_ = -1;
    polledEvents_ = 0;
  }
  if (events == 0 || (pollId_ != 0 && events == polledEvents_)) return;
  pollId_ = manager->pollIs(this, pollId_, descriptor_, events);
  polledDescriptor_ = descriptor_;
  polledEvents_ = events;
}

void FileDescriptor::handleEvents(std::uint32_t events) {
  bool const failed = (events & (EPOLLERR | EPOLLHUP)) != 0;
  // Each delivery may destroy this object; it then returns false and nothing more is touched.
  if (notifyOnReadable_ && (events & (EPOLLIN | EPOLLRDHUP) || failed)) {
    ++readableCount_;
    if (!notify(Event::readable)) return;
  }
  if (notifyOnWritable_ && (events & EPOLLOUT)) {
    ++writableCount_;
    if (!notify(Event::writable)) return;
  }
  if (events & EPOLLPRI || failed) {
    ++exceptionPendingCount_;
    notify(Event::exceptionPending);
  }
}

bool FileDescriptor::notify(Event event) {
  // A snapshot of the reactors in attach order; each is called only if still attached under the
  // same attach number when its turn comes.
  auto const snapshot = reactors_;
  bool alive = true;
  bool* const previousGuard = aliveGuard_;
  aliveGuard_ = &alive;
  for (auto const& [reactor, serial] : snapshot) {
    auto it = std::find(reactors_.begin(), reactors_.end(), std::make_pair(reactor, serial));
    if (it == reactors_.end() || !reactor->active_) continue;
    switch (event) {
      case Event::readable: reactor->onReadableCount(); break;
      case Event::writable: reactor->onWritableCount(); break;
      case Event::exceptionPending: reactor->onExceptionPendingCount(); break;
    }
    if (!alive) {
      if (previousGuard) *previousGuard = false;
      return false;
    }
  }
  aliveGuard_ = previousGuard;
  return true;
}

void FileDescriptor::attach(NotifieeConst* reactor) const { reactors_.emplace_back(reactor, nextAttach_++); }

void FileDescriptor::detach(NotifieeConst* reactor) const {
  reactors_.erase(std::remove_if(reactors_.begin(), reactors_.end(),
                                 [reactor](auto const& entry) { return entry.first == reactor; }),
                  reactors_.end());
}

FileDescriptor::NotifieeConst::NotifieeConst(FileDescriptor const* notifier) { notifierIs(notifier); }

FileDescriptor::NotifieeConst::~NotifieeConst() {
  if (notifier_) notifier_->detach(this);
}

void FileDescriptor::NotifieeConst::notifierIs(FileDescriptor const* notifier) {
  if (notifier == notifier_) return;
  if (notifier_) notifier_->detach(this);
  notifier_ = notifier;
  if (notifier_) notifier_->attach(this);
}

}  // namespace Qit
