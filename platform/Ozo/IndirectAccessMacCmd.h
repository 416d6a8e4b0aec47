// Ozo::IndirectAccessMacCmd: the forwarding library's chip-independent MAC request.
//
// One add, delete or flush request of the MAC table, as the forwarding library's MAC state machines make
// and queue it: the operation (`IndirectAccessMacCmdType`, 0 to 8), the key (`MacEntryKey`: MAC, VLAN and
// the hardware key type), the interface, the entry type, the multicast group index of a multicast host
// (-1 for none) and the 64-bit transaction id that matches the per-chip answers back to it. Beside these,
// fixed at construction, the library keeps what the programmers report: the table index, a valid flag, the
// time execution started and the status (`MacProgramStatus`), each through a virtual setter.
//
// The status setter also counts, for the whole process, the failure statuses it stores
// (`failureStatusStores`), so that a walk looking for failed commands can leave out those it found clean.
//
// Chip families derive from it (KeldaL2::KeldaMacAddrCmd) to add what their chips need. A counted object
// shared through Qit::Ptr; no reactors.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "Qit/Hash.h"
#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Ozo {

// The MAC command types.
enum IndirectAccessMacCmdType : std::uint32_t {
  macCmdAddUnicast = 0,
  macCmdAddMulticast = 1,
  macCmdDelete = 2,
  macCmdFlushVlanPort = 3,
  macCmdFlushPort = 4,
  macCmdFlushVlan = 5,
  macCmdFlushVlanLag = 6,
  macCmdFlushLag = 7,
  macCmdFlushAll = 8,
};

// A module's programming result: 0 success, 1 parity error, 2 busy, 3 table full, 4 failed.
enum MacProgramStatus : std::uint32_t {
  macProgramSuccess = 0,
  macProgramParityError = 1,
  macProgramBusy = 2,
  macProgramTableFull = 3,
  macProgramFailed = 4,
};

// In-progress status of a command handed to its modules and not yet answered by all of them.
inline constexpr MacProgramStatus macProgramInProgress = static_cast<MacProgramStatus>(5);

std::string stringValue(IndirectAccessMacCmdType v);
std::string stringValue(MacProgramStatus v);
std::ostream& operator<<(std::ostream& os, IndirectAccessMacCmdType v);
std::ostream& operator<<(std::ostream& os, MacProgramStatus v);

// The hardware key types of a MAC entry.
inline constexpr std::uint8_t macHwKeyBridge() { return 0; }
inline constexpr std::uint8_t macHwKeyVfi() { return 1; }
inline constexpr std::uint8_t macHwKeyBridgeDwide() { return 2; }

// The key of a MAC request: MAC address, VLAN id and hardware key type. A value. The address and VLAN are
// held as one MAC/VLAN pair (eight bytes, copied and compared as one word), so that a key made from an
// event's or an entry's pair is one copy, and its hash, which reads the pair as one word, does not wait on
// narrower stores.
class MacEntryKey {
 public:
  MacEntryKey() = default;
  MacEntryKey(Nexo::EthAddr mac, Bridging::VlanId vlanId, std::uint8_t macHwType = macHwKeyBridge())
      : pair_(mac, vlanId), macHwType_(macHwType) {}
  MacEntryKey(Bridging::MacVlanPair const& pair, std::uint8_t macHwType)
      : pair_(pair), macHwType_(macHwType) {}

  Nexo::EthAddr mac() const { return pair_.macAddr(); }
  Bridging::VlanId vlanId() const { return pair_.vlanId(); }
  std::uint8_t macHwType() const { return static_cast<std::uint8_t>(macHwType_); }
  // By reference: a copy handed to a caller that reads the pair as one word (its hash, its address) is
  // stored as an 8-byte and a 2-byte part, and that word's load waits on store forwarding.
  Bridging::MacVlanPair const& macVlanPair() const { return pair_; }
  // Hashed by content, so that keys can key the framework's hash collections.
  std::size_t qitHash() const noexcept { return Qit::hashCombine(pair_.hash(), macHwType_); }

  friend bool operator==(MacEntryKey const&, MacEntryKey const&) = default;

 private:
  Bridging::MacVlanPair pair_;
  // Two bytes (the key's size either way): a key is copied as 8 + 2 bytes, and a one-byte store read back
  // as two would wait.
  std::uint16_t macHwType_ = macHwKeyBridge();
};

std::ostream& operator<<(std::ostream& os, MacEntryKey const& k);
// Text forms: an enumerator's name between single quotes; the key as a framework value.
std::string valueToStrep(IndirectAccessMacCmdType v);
std::string valueToStrep(MacProgramStatus v);
std::string valueToStrep(MacEntryKey const& k);

class IndirectAccessMacCmd : public Qit::PtrInterface {
 public:
  IndirectAccessMacCmdType op() const { return op_; }
  MacEntryKey const& key() const { return key_; }
  Nexo::IntfId const& intf() const { return intf_; }
  Bridging::EntryType entryType() const { return entryType_; }
  std::int64_t groupIndex() const { return groupIndex_; }
  std::uint64_t transactionId() const { return transactionId_; }
  // An address request (add unicast, add multicast, delete) rather than a flush.
  bool addrOp() const { return op_ <= macCmdDelete; }

  std::uint32_t tblIndex() const { return tblIndex_; }
  bool valid() const { return valid_; }
  double execStartTime() const { return execStartTime_; }
  MacProgramStatus status() const { return status_; }
  virtual void tblIndexIs(std::uint32_t v) { tblIndex_ = v; }
  virtual void validIs(bool v) { valid_ = v; }
  virtual void execStartTimeIs(double const& v) { execStartTime_ = v; }
  virtual void statusIs(MacProgramStatus v) {
    status_ = v;
    if (v != macProgramSuccess && v != macProgramInProgress)
      failureStatusStores_.fetch_add(1, std::memory_order_relaxed);
  }
  // How many times any command of the process has been given a failure status (neither success nor in
  // progress): a walk that found no failed command in a collection need not ask again the commands it
  // asked, while this count has not changed.
  static std::uint64_t failureStatusStores() noexcept {
    return failureStatusStores_.load(std::memory_order_relaxed);
  }

 protected:
  IndirectAccessMacCmd(IndirectAccessMacCmdType op, MacEntryKey const& key, Nexo::IntfId const& intf,
                       Bridging::EntryType entryType, std::int64_t const& groupIndex,
                       std::uint64_t const& transactionId)
      : op_(op),
        entryType_(entryType),
        intf_(intf),
        groupIndex_(groupIndex),
        transactionId_(transactionId),
        key_(key) {}

 private:
  // Ordered so that no member leaves a gap: a table download holds one command per entry at once. Two
  // one-byte members fill the key's two-byte tail, and the last one leaves three bytes of the record's end
  // free, where a derived record's own small members go.
  IndirectAccessMacCmdType op_;
  Bridging::EntryType entryType_;
  Nexo::IntfId intf_;
  std::int64_t groupIndex_;
  std::uint64_t transactionId_;
  double execStartTime_ = 0.0;
  MacEntryKey key_;
  bool valid_ = true;
  // The MAC programming queue's back-off of a command whose chips keep answering "table full": how many
  // of its retries in a row it has made so (capped), and how many poll runs it still waits.
  std::uint8_t tableFullRetries_ = 0;
  std::uint32_t tblIndex_ = 0;
  MacProgramStatus status_ = macProgramSuccess;
  // The MAC programming queue's handle to its key's commands: a hint it checks before each use.
  friend class OzoMacProgrammer;
  std::uint32_t addrOpHandle_ = ~std::uint32_t(0);
  std::uint8_t tableFullWait_ = 0;

  static std::atomic<std::uint64_t> failureStatusStores_;
};

}  // namespace Ozo
