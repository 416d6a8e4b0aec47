// The module programmers made from an argument list (timerWheel, modInfo, cop, fcsd, macTblShadow,
// macHelper), each through its family's factory. The helper argument is the MAC address state machine
// itself, whose adapter for its programmers only the state machine knows.
#include "Qit/NamedOperation.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"

namespace KeldaL2 {

namespace {

template <class Factory>
auto programmerOf(Qit::GenericIf::List const& args, char const* shortName, Factory const& factory) {
  static constexpr char const* params[] = {"timerWheel", "modInfo",      "cop",
                                           "fcsd",       "macTblShadow", "macHelper"};
  Qit::Reflect::NamedListArgs const a(args, shortName, params);
  auto const wheel = a.at<Qit::Ptr<Kest::TimerWheel>>(0);
  auto const modInfo = a.at<KeldaCentral::ModuleInfo>(1);
  auto const cop = a.at<SchanAccel::Coprocessor>(2);
  auto const fcsd = a.at<Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>>(3);
  auto const shadow = a.at<Qit::Ptr<MacTblShadow>>(4);
  auto const helper = a.at<Qit::Ptr<KeldaL2MacAddrSmHelper>>(5);
  if (!wheel) Qit::GenericIf::throwTypeException(params[0]);
  if (!helper) Qit::GenericIf::throwTypeException(params[5]);
  return factory(wheel, modInfo, cop, fcsd, Qit::Ptr<MacTblShadowIf>(shadow.ptr()), &helper->ifs());
}

}  // namespace

Qit::Ptr<KeldaSchanMacProgrammer> KeldaSchanMacProgrammer::qitConstruct(Qit::GenericIf::List const& args) {
  return programmerOf(args, "KeldaSchanMacProgrammer", keldaSchanMacProgrammerFactory);
}

Qit::Ptr<KeldaT2SchanMacProgrammer> KeldaT2SchanMacProgrammer::qitConstruct(
    Qit::GenericIf::List const& args) {
  return programmerOf(args, "KeldaT2SchanMacProgrammer", keldaT2SchanMacProgrammerFactory);
}

Qit::Ptr<TorrentMacProgrammer> TorrentMacProgrammer::qitConstruct(Qit::GenericIf::List const& args) {
  return programmerOf(args, "TorrentMacProgrammer", torrentMacProgrammerFactory);
}

Qit::Ptr<PseudoT2SchanMacProgrammer> PseudoT2SchanMacProgrammer::qitConstruct(
    Qit::GenericIf::List const& args) {
  return programmerOf(args, "PseudoT2SchanMacProgrammer", pseudoT2SchanMacProgrammerFactory);
}

Qit::Ptr<KeldaHx4SchanMacProgrammer> KeldaHx4SchanMacProgrammer::qitConstruct(
    Qit::GenericIf::List const& args) {
  return programmerOf(args, "KeldaHx4SchanMacProgrammer", keldaHx4SchanMacProgrammerFactory);
}

Qit::Ptr<PseudoHx4SchanMacProgrammer> PseudoHx4SchanMacProgrammer::qitConstruct(
    Qit::GenericIf::List const& args) {
  return programmerOf(args, "PseudoHx4SchanMacProgrammer", pseudoHx4SchanMacProgrammerFactory);
}

}  // namespace KeldaL2
