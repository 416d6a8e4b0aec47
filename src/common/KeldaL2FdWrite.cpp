#include "common/KeldaL2FdWrite.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "Qit/ActivityManager.h"
#include "Qit/FileDescriptor.h"
#include "Qit/LogHandle.h"

namespace KeldaL2 {

namespace {

Qit::LogHandle KELDAL2_DEBUG_ANSWER_DROPPED(
    "KELDAL2_DEBUG_ANSWER_DROPPED", 4,
    "Debug command answer on descriptor %d dropped: %s; %u bytes were not delivered",
    "A debug command's requester stopped reading its answer, or the answers waiting for their requesters "
    "grew "
    "past their bound. The agent does not wait for a requester: the rest of the answer was dropped and the "
    "requester's connection was ended.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  friend bool operator==(FileId const&, FileId const&) = default;
};

bool fileOf(int fd, FileId& id) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  id = FileId{st.st_dev, st.st_ino};
  return true;
}

enum class Sent { all, wouldBlock, failed };

// Writes from `text[done]` on without waiting; `done` counts what went out.
Sent writeSome(int fd, std::string_view text, std::size_t& done) {
  while (done < text.size()) {
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      // A pipe or a file: the descriptor itself is made non-blocking.
      int const flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && (flags & O_NONBLOCK) == 0) (void)fcntl(fd, F_SETFL, flags | O_NONBLOCK);
      n = ::write(fd, text.data() + done, text.size() - done);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::wouldBlock;
    if (n <= 0) return Sent::failed;
    done += static_cast<std::size_t>(n);
  }
  return Sent::all;
}

class AnswerQueues;
AnswerQueues& queues();

// One answer that its descriptor could not take at once.
struct Answer {
  class Writable : public Qit::FileDescriptor::Notifiee {
   public:
    Writable(Qit::Ptr<Qit::FileDescriptor> const& fd, Answer* answer) : answer_(answer) { notifierIs(fd); }
    void onWritableCount() override;
    // A requester that went away shows as an error (a full pipe with no reader is never writable).
    void onExceptionPendingCount() override;

   private:
    Answer* answer_;
  };

  int fd = -1;       // the owner's number, while it still names this answer's socket; -1 after
  FileId file;       // the socket
  int own = -1;      // the queue's duplicate of the descriptor; -1 once the answer was dropped
  std::string data;  // the bytes from `sent` on are still to go
  std::size_t sent = 0;
  Qit::Seconds lastProgress = 0;
  Qit::Ptr<Qit::FileDescriptor> watch;
  Qit::Ptr<Writable> reactor;

  std::size_t waiting() const { return data.size() - sent; }
  bool dropped() const { return own < 0; }
};

// Every answer waiting, and the dropped answers whose owner still holds the descriptor (whose later
// writes are refused, so that no tail of a cut answer reaches the requester). The loop's only thread
// reaches them.
class AnswerQueues {
 public:
  AnswerQueues() : timer_(this) {}

  // The answer on the socket that `fd` names now, or null. An answer whose number names another file now
  // (the owner closed it, and the number was given again) keeps draining under its own duplicate.
  Answer* find(int fd) {
    for (std::size_t i = 0; i < answers_.size(); ++i) {
      Answer& a = *answers_[i];
      if (a.fd != fd) continue;
      FileId id;
      if (fileOf(fd, id) && id == a.file) return &a;
      a.fd = -1;
      if (a.dropped()) answers_.erase(answers_.begin() + static_cast<std::ptrdiff_t>(i));
      return nullptr;
    }
    return nullptr;
  }

  bool start(int fd, std::string_view rest) {
    std::size_t live = 0;
    for (auto const& a : answers_) live += a->dropped() ? 0 : 1;
    auto answer = std::make_unique<Answer>();
    answer->fd = fd;
    if (!fileOf(fd, answer->file)) return false;
    Answer& a = *answer;
    answers_.push_back(std::move(answer));
    if (live >= answersMax)
      return refuse(a, Qit::format("%d answers are waiting already", int(answersMax)), rest);
    if (rest.size() > answerBytesMax - bytes_) return refuse(a, boundText(), rest);
    a.own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (a.own < 0) return refuse(a, "no descriptor is left for its queue", rest);
    a.data.assign(rest);
    bytes_ += rest.size();
    a.lastProgress = Qit::now();
    a.watch = new Qit::FileDescriptor(Qit::Name("debugAnswer"));
    a.watch->descriptorIs(a.own);
    a.watch->notifyOnWritableIs(true);
    a.reactor = new Answer::Writable(a.watch, &a);
    arm();
    return true;
  }

  bool append(Answer& a, std::string_view text) {
    if (a.dropped()) return false;
    if (text.size() > answerBytesMax - bytes_) {
      drop(a, boundText(), text.size());
      return false;
    }
    if (a.sent >= a.data.size() / 2) {
      a.data.erase(0, a.sent);
      a.sent = 0;
    }
    a.data.append(text);
    bytes_ += text.size();
    return true;
  }

  void drain(Answer* a) {
    if (a->dropped()) return;
    std::size_t done = 0;
    Sent const r = writeSome(a->own, std::string_view(a->data).substr(a->sent), done);
    a->sent += done;
    bytes_ -= done;
    if (done > 0) {
      a->lastProgress = Qit::now();
      arm();
    }
    // Sent all, or the requester went away (its answer ends short, as with a direct write): the queue's
    // part is over, and the owner's later writes go straight to the descriptor again.
    if (r != Sent::wouldBlock) remove(a);
  }

  // Drops the answers whose requester took nothing for too long, and forgets the dropped ones whose
  // owner has closed the descriptor.
  void review() {
    Qit::Seconds const now = Qit::now();
    for (std::size_t i = 0; i < answers_.size(); ++i) {
      Answer& a = *answers_[i];
      if (!a.dropped() && now >= a.lastProgress + answerStallMax) {
        drop(a, Qit::format("its requester took nothing for %d s", int(answerStallMax)), 0);
      }
      if (a.dropped() && a.fd >= 0) {
        FileId id;
        if (!fileOf(a.fd, id) || !(id == a.file)) a.fd = -1;
      }
    }
    std::erase_if(answers_, [](auto const& a) { return a->dropped() && a->fd < 0; });
    arm();
  }

  std::size_t waiting() const {
    std::size_t n = 0;
    for (auto const& a : answers_) n += a->dropped() ? 0 : 1;
    return n;
  }
  std::size_t bytes() const { return bytes_; }

 private:
  class Timer : public Qit::Clock::NotifieeConst {
   public:
    explicit Timer(AnswerQueues* owner) : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}
    void onTime() override { owner_->review(); }

   private:
    AnswerQueues* owner_;
  };

  static std::string boundText() {
    return Qit::format("the answers waiting would hold more than %u bytes", std::uint64_t(answerBytesMax));
  }

  // The review falls due when the first waiting answer's requester has been still for too long; a
  // dropped answer is looked at again after as long.
  void arm() {
    Qit::Seconds next = Qit::infinity;
    for (auto const& a : answers_) {
      Qit::Seconds const t = a->dropped() ? Qit::now() + answerStallMax : a->lastProgress + answerStallMax;
      next = std::min(next, t);
    }
    if (next != timer_.timeMin()) timer_.timeMinIs(next);
  }

  bool refuse(Answer& a, std::string const& reason, std::string_view rest) {
    drop(a, reason, rest.size());
    return false;
  }

  // Ends the answer: the queue is freed, and the socket shut for writing so that the requester sees the
  // end although the owner may still hold the descriptor.
  void drop(Answer& a, std::string const& reason, std::size_t more) {
    Qit::log(KELDAL2_DEBUG_ANSWER_DROPPED, a.fd >= 0 ? a.fd : a.own, reason,
             std::uint64_t(a.waiting() + more));
    int const socket = a.own >= 0 ? a.own : a.fd;
    if (socket >= 0) (void)::shutdown(socket, SHUT_WR);
    release(a);
    arm();
  }

  void release(Answer& a) {
    bytes_ -= a.waiting();
    a.data = std::string();
    a.sent = 0;
    if (a.reactor) a.reactor->notifierIs(nullptr);
    a.reactor = nullptr;
    if (a.watch) a.watch->descriptorIs(-1);
    a.watch = nullptr;
    if (a.own >= 0) ::close(a.own);
    a.own = -1;
  }

  void remove(Answer* a) {
    release(*a);
    std::erase_if(answers_, [a](auto const& p) { return p.get() == a; });
    arm();
  }

  std::vector<std::unique_ptr<Answer>> answers_;
  std::size_t bytes_ = 0;
  Timer timer_;
};

// Made on first use and kept for the process: its timer and watches belong to the loop, which outlives
// every agent.
AnswerQueues& queues() {
  static AnswerQueues* q = new AnswerQueues;
  return *q;
}

void Answer::Writable::onWritableCount() { queues().drain(answer_); }
void Answer::Writable::onExceptionPendingCount() { queues().drain(answer_); }

}  // namespace

bool writeAllFd(int fd, std::string_view text) {
  if (Answer* a = queues().find(fd)) return queues().append(*a, text);
  if (text.empty()) return true;
  std::size_t done = 0;
  switch (writeSome(fd, text, done)) {
    case Sent::all:
      return true;
    case Sent::failed:
      return false;
    case Sent::wouldBlock:
      break;
  }
  return queues().start(fd, text.substr(done));
}

namespace {

std::string vformat(char const* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int const n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

}  // namespace

bool printFd(int fd, char const* format, ...) {
  va_list args;
  va_start(args, format);
  std::string const text = vformat(format, args);
  va_end(args);
  return writeAllFd(fd, text);
}

void appendFormat(std::string& out, char const* format, ...) {
  va_list args;
  va_start(args, format);
  out += vformat(format, args);
  va_end(args);
}

std::size_t answersWaiting() { return queues().waiting(); }
std::size_t answerBytesWaiting() { return queues().bytes(); }

}  // namespace KeldaL2
