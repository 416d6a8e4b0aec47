// KeldaL2::KeldaL2MacAddrSmHelperIf: what the MAC table programmers, the MAC command queue manager and the L2
// table readers (the table reader and the L2 staging status machine) need of the MAC address state machine's
// helper (KeldaL2::KeldaL2MacAddrSmHelper), which owns them.
//
// The helper creates one module programmer per inserted chip module and one queue manager, and hands each
// a plain pointer to itself (it owns them, so they hold no counted reference back). Through it they reach
// their siblings (the queue manager, the other modules' programmers, the MAC table shadow), the warm-restart
// flag, the download of the software table to a module, the failure counters of the "l2 status" answer,
// the hit-bit DMA area and the VXLAN state.
#pragma once

#include <cstdint>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModId.h"
#include "Qit/Ptr.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace OzoHelper {
class OzoHelperMacAddrSm;
}

namespace KeldaL2 {

class KeldaL2McastHelper;
class KeldaL2MacQueueMgr;
class L2TableReadSm;
class L2xStagingConfig;
class MacTblShadow;
class KeldaSchanMacProgrammer;
class MacTblShadowIf;
class VxlanL2StateIf;

class KeldaL2MacAddrSmHelperIf {
 public:
  virtual ~KeldaL2MacAddrSmHelperIf() = default;

  // True while the helper comes up in a warm restart in which the chips keep their tables.
  virtual bool restarting() const = 0;
  // Downloads the software MAC table to the modules of `reqBitmap` (bit n = module n).
  virtual void syncMacTbl(std::uint64_t reqBitmap, bool forceResync) = 0;

  // The helper's one MAC command queue manager (null before it is made).
  virtual KeldaL2MacQueueMgr* macQueueMgr() const = 0;
  // The MAC table shadow (null before the first module).
  virtual Qit::Ptr<MacTblShadowIf> macTblShadow() const = 0;
  // The same shadow as a plain pointer, without a counted copy: for a caller that uses it while the helper
  // keeps it.
  virtual MacTblShadowIf* macTblShadowPtr() const { return macTblShadow().ptr(); }
  // The programmer of a module; null when the module has none.
  virtual Qit::Ptr<KeldaSchanMacProgrammer> macProgrammer(KeldaCentral::ModId modId) const = 0;
  // The same programmer as a plain pointer, without a counted copy: for a caller that uses it while the
  // helper keeps it (the helper drops a programmer only with its module).
  virtual KeldaSchanMacProgrammer* macProgrammerPtr(KeldaCentral::ModId modId) const {
    return macProgrammer(modId).ptr();
  }
  // The bus address of the MAC table shadow's hit-bit area (zeros the hit-bit clearing copies).
  virtual std::uint32_t hitbitDmaAddr() const = 0;
  // The VXLAN state records, null when VXLAN is not running.
  virtual VxlanL2StateIf const* vxlanL2State() const = 0;

  // Entries cleared by the programmers (parity repair, FIFO intake, failed table reads).
  virtual void numClearMacEntriesInc(std::uint32_t n) = 0;
  // Failure counters, one per failed module answer.
  virtual void numMacProgramParityErrorInc(std::uint32_t n) = 0;
  virtual void numMacProgramBusyInc(std::uint32_t n) = 0;
  virtual void numMacProgramFullInc(std::uint32_t n) = 0;
  virtual void numMacProgramFailedInc(std::uint32_t n) = 0;

  // Whether the MAC is a router MAC of a VXLAN routing VLAN pointing to a recirculation or fabric port.
  virtual bool isVxlanStaticRouterMac(Nexo::EthAddr const& mac, std::uint32_t vlanId,
                                      Nexo::IntfId const& intf) const = 0;

  // ---- what the L2 table readers need besides ----
  // An owner without readers (the programmers' own test doubles) answers none of these. The plain pointers
  // are the helper's own objects, which it keeps while its readers live.
  // The helper itself, as the forwarding library knows it: the readers' by-name "macHelper", and whose
  // readers they are.
  virtual OzoHelper::OzoHelperMacAddrSm* owner() const { return nullptr; }
  // The MAC table shadow whole (its persistent header and flush indexes); null before the first module.
  virtual MacTblShadow* macTblShadowWhole() const { return nullptr; }
  // The feature agents' common data (interfaces and ports).
  virtual Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd() const { return nullptr; }
  // The L2X staging record the readers mark modules in.
  virtual L2xStagingConfig* l2xStagingConfig() const { return nullptr; }
  // The L2 table reader, made when missing.
  virtual L2TableReadSm* l2TableReadSmIs() { return nullptr; }
  // One module's hardware MAC table listing, once the reader has served its "MACT_HW_ALL" request.
  virtual void showMacTableHw(std::uint32_t fd, std::uint32_t modId,
                              Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const {
    (void)fd;
    (void)modId;
    (void)mcastHelper;
  }

 protected:
  KeldaL2MacAddrSmHelperIf() = default;
};

}  // namespace KeldaL2
