#include "Records/BridgingFdbStatusSm.h"

#include "Qit/Trace.h"
#include "Quill/Kimbo.h"

QIT_DEFINE_PLAIN_TYPE(Bridging::WriterFdbStatusSm, "Bridging::WriterFdbStatusSm", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Bridging::ReaderFdbStatusSm, "Bridging::ReaderFdbStatusSm", "Qit::PtrInterface")

namespace Bridging {

namespace {
Qit::TraceHandle& th() { return Qit::TraceHandle::handle("BridgingFdbStatus"); }
}  // namespace

class WriterFdbStatusSm::StatusReactor : public Status::NotifieeConst {
 public:
  StatusReactor(Qit::Ptr<Status const> const& status, WriterFdbStatusSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(status);
  }
  void onFdbStatus(Qit::U16 fid) override { owner_->handleFid(fid); }

 private:
  WriterFdbStatusSm* owner_;
};

class WriterFdbStatusSm::FdbReactor : public FdbStatus::NotifieeConst {
 public:
  FdbReactor(Qit::Ptr<FdbStatus const> const& fdb, WriterFdbStatusSm* owner)
      : NotifieeConst(owner), owner_(owner), fid_(fdb->fid()) {
    notifierIs(fdb);
  }
  void onLearnedHost(Nexo::EthAddr const& mac) override { owner_->handleHost(fid_, mac); }
  FdbStatus const* fdb() const { return static_cast<FdbStatus const*>(qitNotifier()); }

 private:
  WriterFdbStatusSm* owner_;
  Fid fid_;
};

WriterFdbStatusSm::WriterFdbStatusSm(Qit::Ptr<Status const> const& status,
                                     Qit::Ptr<Quill::Bridging::Status> const& quillStatus)
    : status_(status), quillStatus_(quillStatus) {
  // A machine is quiet until its maker switches it on.
  Qit::PtrInterface::hasNotificationActiveIs(false);
}

WriterFdbStatusSm::~WriterFdbStatusSm() {
  fdbStatus_.clear();
  if (statusReactor_) statusReactor_->notifierIs(nullptr);
}

void WriterFdbStatusSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (statusReactor_) statusReactor_->hasNotificationActiveIs(active);
  for (auto& [fid, reactor] : fdbStatus_) reactor->hasNotificationActiveIs(active);
  if (active && status_ && !started_) {
    started_ = true;
    handleInitialized();
  }
  if (active) resync();
}

void WriterFdbStatusSm::qitDoZombieReactors(bool zombie) { Qit::PtrInterface::qitDoZombieReactors(zombie); }

void WriterFdbStatusSm::initializedIs(bool initialized) {
  if (initialized_ == initialized) return;
  initialized_ = initialized;
  resync();
}

void WriterFdbStatusSm::resync() {
  if (!running()) return;
  if (!statusReactor_ || statusReactor_->qitNotifier() != status_.ptr())
    statusReactor_ = new StatusReactor(status_, this);
  // FIDs the status no longer has leave with their hosts; then every FID of the status is followed and
  // written.
  for (auto it = fdbStatus_.begin(); it != fdbStatus_.end();) {
    Fid const fid = (it++)->first;
    if (!status_->fdbStatus(fid)) fdbStatusDel(fid);
  }
  for (auto it = quillStatus_->quillFdbStatusIteratorConst(); it; ++it) {
    if (!status_->fdbStatus(it.key().fid())) quillStatus_->quillFdbStatusDel(it.key());
  }
  for (auto it = status_->fdbStatusIteratorConst(); it; ++it) fdbStatusIs(it.value());
}

void WriterFdbStatusSm::fdbStatusIs(Qit::Ptr<FdbStatus const> const& fdb) {
  if (!fdb) return;
  Fid const fid = fdb->fid();
  auto& reactor = fdbStatus_[fid];
  if (!reactor || reactor->fdb() != fdb.ptr()) reactor = new FdbReactor(fdb, this);
  fdbStatusNotify(fid);
}

void WriterFdbStatusSm::fdbStatusDel(Fid fid) {
  auto it = fdbStatus_.find(fid);
  if (it != fdbStatus_.end()) {
    it->second->notifierIs(nullptr);
    fdbStatus_.erase(it);
  }
  if (quillStatus_) removeFidHosts(fid, nullptr);
}

void WriterFdbStatusSm::fdbStatusNotify(Fid fid) {
  if (!running()) return;
  auto fdb = status_->fdbStatus(fid);
  removeFidHosts(fid, fdb.ptr());
  if (!fdb) return;
  for (auto it = fdb->learnedHostIteratorConst(); it; ++it) handleHost(fid, it.key());
}

void WriterFdbStatusSm::statusIs(Qit::Ptr<Status const> const& status) {
  if (status_ == status) return;
  statusDel();
  status_ = status;
  if (status_ && hasNotificationActive() && !started_) {
    started_ = true;
    handleInitialized();
  }
  resync();
}

void WriterFdbStatusSm::statusDel() {
  while (!fdbStatus_.empty()) fdbStatusDel(fdbStatus_.begin()->first);
  if (statusReactor_) statusReactor_->notifierIs(nullptr);
  statusReactor_ = nullptr;
  status_ = nullptr;
}

void WriterFdbStatusSm::removeFidHosts(Fid fid, FdbStatus const* keep) {
  for (auto it = quillStatus_->quillFdbStatusIteratorConst(); it; ++it) {
    if (it.key().fid() != fid) continue;
    if (keep && keep->learnedHost(it.key().macAddr()) == it.value()) continue;
    quillStatus_->quillFdbStatusDel(it.key());
  }
}

void WriterFdbStatusSm::handleFid(Fid fid) {
  if (!running()) return;
  if (auto fdb = status_->fdbStatus(fid)) {
    fdbStatusIs(fdb);
  } else {
    fdbStatusDel(fid);
  }
}

void WriterFdbStatusSm::handleHost(Fid fid, Nexo::EthAddr const& mac) {
  if (!running()) return;
  Quill::Bridging::HostKey const key(fid, mac);
  auto fdb = status_->fdbStatus(fid);
  // A host is present when the FID files it under its own address.
  bool const present = fdb && fdb->learnedHost(mac).macAddr() == mac;
  if (!present) {
    quillStatus_->quillFdbStatusDel(key);
    return;
  }
  try {
    quillStatus_->quillFdbStatusIs(key, fdb->learnedHost(mac));
  } catch (Kimbo::Exception const& e) {
    QTRACE(th(), 0, "host " << mac << " of FID " << fid << " not written: " << e.what());
  }
}

ReaderFdbStatusSm::ReaderFdbStatusSm(Qit::Ptr<Status> const& status,
                                     Qit::Ptr<Quill::Bridging::Status const> const& quillStatus) {
  if (!status || !quillStatus) return;
  for (auto it = quillStatus->quillFdbStatusIteratorConst(); it; ++it) {
    Fid const fid = it.key().fid();
    auto fdb = status->fdbStatus(fid);
    if (!fdb) {
      fdb = new FdbStatus(fid);
      status->fdbStatusIs(fid, fdb);
    }
    fdb->learnedHostIs(it.value());
    ++hostsRead_;
  }
}

Qit::Ptr<ReaderFdbStatusSm> readerFdbStatusSmFactory(
    Qit::Ptr<Status> const& status, Qit::Ptr<Quill::Bridging::Status const> const& quillStatus) {
  return new ReaderFdbStatusSm(status, quillStatus);
}

}  // namespace Bridging
