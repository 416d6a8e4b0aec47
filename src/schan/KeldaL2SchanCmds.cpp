#include "schan/KeldaL2SchanCmds.h"

#include "Qit/Trace.h"
#include "types/KeldaL2Types.h"

namespace KeldaL2 {

KeldaL2SchanTblReadCmds::KeldaL2SchanTblReadCmds(std::uint64_t const& transactionId, L2TableReadSmIf* l2TableReadSm,
                                                 KeldaCentral::ModId modId)
    : transactionId_(transactionId),
      reader_(l2TableReadSm != nullptr ? l2TableReadSm->completionAnchor() : nullptr),
      modId_(modId) {}

void KeldaL2SchanTblReadCmds::handleCmdsResult() {
  L2TableReadSmIf* reader = l2TableReadSm();
  if (reader == nullptr) {
    QTRACE(typesTrace(), 3,
           "KeldaL2SchanTblReadCmds::handleCmdsResult modId " << modId_ << " transactionId " << transactionId_
                                                              << ": reader gone, result dropped");
    return;
  }
  std::uint64_t const id = transactionId_;
  reader->handleSchanResult(id);
}

void KeldaL2SchanRegReadCmds::handleCmdsResult() {
  QTRACE(typesTrace(), 8, "KeldaL2SchanRegReadCmds::handleCmdsResult");
  if (!cmdsRespHandlingSm_) return;
  Qit::Ptr<KeldaL2BaseSm> const sm = cmdsRespHandlingSm_;
  sm->handleCmdsResult(modId_);
}

Qit::Ptr<KeldaL2SchanCmdsBase> keldaL2SchanCmdsBaseFactory() { return new KeldaL2SchanCmdsBase; }

Qit::Ptr<KeldaL2SchanCmds> keldaL2SchanCmdsFactory(std::uint64_t const& transactionId) {
  return new KeldaL2SchanCmds(transactionId);
}

Qit::Ptr<KeldaL2SchanTblReadCmds> keldaL2SchanTblReadCmdsFactory(std::uint64_t const& transactionId,
                                                                 L2TableReadSmIf* l2TableReadSm,
                                                                 KeldaCentral::ModId modId) {
  return new KeldaL2SchanTblReadCmds(transactionId, l2TableReadSm, modId);
}

Qit::Ptr<KeldaL2SchanRegReadCmds> keldaL2SchanRegReadCmdsFactory() { return new KeldaL2SchanRegReadCmds; }

}  // namespace KeldaL2
