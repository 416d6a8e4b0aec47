/*
 * Keeps one descriptor's epoll registration in step with its number and two reporting flags, and
 * turns epoll events into counter increments. Each setter stores a changed value, announces it and
 * calls updatePoll(), which compares the wanted events with those last registered. The loop later
 * passes ready events to handleEvents().
 */
#include "Qit/FileDescriptor.h"

#include <sys/epoll.h>

#include "Qit/ActivityManager.h"

QIT_DEFINE_TYPE(Qit::FileDescriptor, "Qit::FileDescriptor")
QIT_DEFINE_NEW_ENTITY(Qit::FileDescriptor)

namespace Qit {

FileDescriptor::~FileDescriptor() {
  if (pollId_ != 0) activityManager()->pollDel(pollId_, polledDescriptor_);
}

void FileDescriptor::descriptorIs(int descriptor) {
  // All negative numbers become -1, so a change from -1 to -5 does nothing.
  if (descriptor < 0) descriptor = -1;
  if (descriptor == descriptor_) return;
  descriptor_ = descriptor;
  qitChanged();
  updatePoll();
}

void FileDescriptor::notifyOnReadableIs(bool on) {
  if (on == notifyOnReadable_) return;
  notifyOnReadable_ = on;
  qitChanged();
  updatePoll();
}

void FileDescriptor::notifyOnWritableIs(bool on) {
  if (on == notifyOnWritable_) return;
  notifyOnWritable_ = on;
  qitChanged();
  updatePoll();
}

void FileDescriptor::updatePoll() {
  std::uint32_t events = 0;
  if (descriptor_ >= 0) {
    if (notifyOnReadable_) events |= EPOLLIN | EPOLLPRI;
    if (notifyOnWritable_) events |= EPOLLOUT;
  }
  ActivityManager* manager = activityManager();
  // A changed number is removed under the old one before being added afresh; a changed mask alone
  // keeps pollId_ for pollIs() below.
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
  // A reactor may drop the last reference to this object: hold one for the call when it is counted.
  Ptr<FileDescriptor> hold = references() > 0 ? this : nullptr;
  // epoll reports these two bits even when they were not requested.
  bool const failed = (events & (EPOLLERR | EPOLLHUP)) != 0;
  if (notifyOnReadable_ && ((events & (EPOLLIN | EPOLLRDHUP)) || failed)) readableCountInc();
  if (notifyOnWritable_ && (events & EPOLLOUT)) writableCountInc();
  if ((events & EPOLLPRI) || failed) exceptionPendingCountInc();
}

}  // namespace Qit
