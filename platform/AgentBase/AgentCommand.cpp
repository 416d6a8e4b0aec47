/*
 * Carries command requests from a watched directory to a callback, each over a socket connected to
 * its requester. Directory changes only queue names; a clock timer drains the queue on a later
 * pass. A request of the callback's type is marked handled, connected, given an outcome and then
 * passed on. While the callback runs, one shared record describes the descriptor, and
 * takeCommandSocket marks it there as kept. Afterwards a descriptor not taken is closed if it is
 * still the same open file.
 */
#include "AgentBase/AgentCommand.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "Qit/Trace.h"

QIT_DEFINE_TYPE(Agent::AgentCommandRequest, "Agent::AgentCommandRequest")
QIT_DEFINE_NEW_ENTITY(Agent::AgentCommandRequest)
QIT_DEFINE_TYPE(Agent::AgentCommandRequestStatus, "Agent::AgentCommandRequestStatus")
QIT_DEFINE_NEW_ENTITY(Agent::AgentCommandRequestStatus)

namespace Agent {
namespace {

Qit::TraceHandle& th() { return Qit::TraceHandle::handle("AgentCommand"); }

// Connects a stream socket to the requester's socket name; -1 on failure.
int connectTo(Qit::String8 const& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The empty test protects path[0] below. A path that fills sun_path exactly is refused too,
  // which leaves room for the terminating NUL that the zeroed structure supplies.
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return -1;
  std::memcpy(addr.sun_path, path.data(), path.size());
  // The length decides what the kernel takes as the name. "@abc" counts 4 bytes, the '@' becoming
  // the leading NUL of an abstract name, where a trailing NUL would be part of the name. "/tmp/s"
  // counts 6 and one more for its NUL.
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@') {
    addr.sun_path[0] = '\0';
  } else {
    len += 1;  // the terminating NUL of a file name
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The request being handled: its descriptor, the socket it is (device and inode: a number reused after a
// close is another file), and whether an owner took it.
struct InHand {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  bool taken = false;
};
// One record for the process. Its descriptor is -1 while no request is in hand.
InHand inHand;

bool sameFile(int fd, dev_t dev, ino_t ino) {
  struct stat st {};
  return fcntl(fd, F_GETFD) != -1 && fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

bool takeCommandSocket(unsigned int socket) {
  // The sign is tested before the cast, since -1 as an unsigned number would equal the largest
  // socket value.
  if (inHand.fd < 0 || static_cast<unsigned int>(inHand.fd) != socket) return false;
  inHand.taken = true;
  return true;
}

class AgentCommandRequestDirSm::QitRequestDir : public Qit::Dir::NotifieeConst {
 public:
  QitRequestDir(Qit::Ptr<Qit::Dir const> const& dir, AgentCommandRequestDirSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void onEntity(Qit::Name const& name) override { owner_->requestChanged(name); }

 private:
  AgentCommandRequestDirSm* owner_;
};

AgentCommandRequestDirSm::AgentCommandRequestDirSm(Qit::ActivityConfig* config,
                                                   Qit::Ptr<Qit::Dir const> const& requestDir)
    : config_(config ? config : Qit::activityManager()->config()), timer_(this) {
  requestDirIs(requestDir);
  if (requestDir) dirReactor_ = new QitRequestDir(requestDir, this);
}

AgentCommandRequestDirSm::~AgentCommandRequestDirSm() {
  // The reactor holds a plain pointer to this machine, so it must stop listening before the
  // machine is gone.
  if (dirReactor_) dirReactor_->notifierIs(nullptr);
}

void AgentCommandRequestDirSm::agentCommandCallbackIs(Qit::Ptr<AgentCommandCallback> const& callback) {
  callbackIs(callback);
  // Requests passed over earlier, for want of a callback or of a matching type, have already left
  // the changed list. Only a review of the whole directory finds them again.
  reviewAll_ = true;
  scheduleReview();
}

void AgentCommandRequestDirSm::requestChanged(Qit::Name const& name) {
  changed_.push_back(name);
  scheduleReview();
}

AgentCommandRequestDirSm::ReviewTimer::ReviewTimer(AgentCommandRequestDirSm* owner)
    : NotifieeConst(owner->config_->clock()), owner_(owner) {}

void AgentCommandRequestDirSm::handleAllRequests() {
  if (!requestDir()) return;
  // Holds a reference for the length of the pass, because a callback may release the last one held
  // elsewhere.
  Qit::Ptr<AgentCommandRequestDirSm> self(this);
  std::vector<Qit::Name> changed;
  // Swapped out first, so names that arrive during the handling collect in a fresh list for the
  // next pass.
  changed.swap(changed_);
  if (reviewAll_ && agentCommandCallback()) {
    reviewAll_ = false;
    // The names are copied before any is handled, since a callback may change the directory under
    // the iterator.
    std::vector<Qit::Name> all;
    for (auto it = requestDir()->entityIteratorConst(); it; ++it) all.push_back(it.key());
    for (auto const& name : all) handleRequest(name);
  }
  for (auto const& name : changed) handleRequest(name);
}

void AgentCommandRequestDirSm::handleRequest(Qit::Name const& name) {
  if (!requestDir()) return;
  Qit::Ptr<AgentCommandRequest> request(dynamic_cast<AgentCommandRequest*>(requestDir()->entity(name).ptr()));
  auto known = handled_.find(name);
  if (!request) {
    // Gone from the directory: forget it, and its outcome.
    if (known != handled_.end()) handled_.erase(known);
    if (status()) status()->requestStateDel(name);
    return;
  }
  if (known != handled_.end() && known->second == request) return;  // handled once
  Qit::Ptr<AgentCommandCallback> callback = agentCommandCallback();
  // A request of another type is left unrecorded, so a later callback of that type can still
  // receive it.
  if (!callback || request->commandType() != callback->commandType()) return;
  // Recorded before connecting: a failed connection is not tried again, and a loop run inside the
  // callback does not handle the request twice.
  handled_[name] = request;
  int fd = connectTo(request->socketPath());
  QTRACE(th(), 5, "request " << name << " \"" << request->command() << "\" socket " << fd);
  if (fd < 0) {
    if (status()) status()->requestStateIs(name, requestFailed);
    return;
  }
  if (status()) status()->requestStateIs(name, requestDelivered);
  struct stat st {};
  fstat(fd, &st);
  InHand const outer = inHand;  // a callback that runs the loop may hand in another request
  inHand = InHand{fd, st.st_dev, st.st_ino, false};
  callback->handleCommand(static_cast<unsigned int>(fd), request->command());
  InHand const done = inHand;
  // Restores the outer request's record, so its callback can still take its own socket after a
  // nested one has finished.
  inHand = outer;
  if (!done.taken && sameFile(done.fd, done.dev, done.ino)) {
    QTRACE(th(), 5, "request " << name << " socket " << fd << " left open by the callback: closed");
    close(done.fd);
  }
}

}  // namespace Agent
