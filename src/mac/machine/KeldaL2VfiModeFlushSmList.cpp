// The VFI-mode rewrite machine made from an argument list: its helper argument is the MAC address state
// machine itself, whose adapter for the shadow's side only the state machine knows.
#include "Qit/NamedOperation.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/shadow/KeldaL2VfiModeFlushSm.h"

namespace KeldaL2 {

Qit::Ptr<VfiModeFlushSm> VfiModeFlushSm::qitConstruct(Qit::GenericIf::List const& args) {
  static constexpr char const* params[] = {"vfiModeVfpPortStatus", "macAddrSmHelper"};
  Qit::Reflect::NamedListArgs const a(args, "VfiModeFlushSm", params);
  auto const record = a.at<Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus>>(0);
  auto const helper = a.at<Qit::Ptr<KeldaL2MacAddrSmHelper>>(1);
  if (!helper) Qit::GenericIf::throwTypeException(params[1]);
  return vfiModeFlushSmFactory(record, &helper->ifs());
}

}  // namespace KeldaL2
