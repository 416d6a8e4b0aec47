// KeldaL2::MacEntryDb: the flush indexes of the MAC table shadow.
//
// Role: the shadow's writers (entry creation and invalidation, the recovery pass) file every shadow key that
// has an interface here through `updateMacEntryDb`; the background flush worker walks the indexes to find
// the keys of a port, LAG or VLAN flush without walking the whole table, and the debug output reads their
// sizes. Nothing else changes them.
//
// Three indexes over the shadow's keys:
//   macInfo        key -> the interface the key is filed under
//   portMacDb      interface -> PortMacDb, the keys on that interface
//   vlanMacDb      VLAN -> VlanMacDb, whose portVlanMacDb maps an interface to PortVlanMacDb, the keys of
//                  that VLAN on that interface
// Key lists are ordered (by VLAN, then MAC address), so a walk can resume at the position of a key that is
// no longer listed: it starts at the first key after it. A PortVlanMacDb's list is the run of its VLAN's
// keys inside the interface's PortMacDb list (one ordered set per interface, no second copy of each key);
// a VlanMacDb's interfaces are ordered by name. macInfo is no table of its own (a table of every key would
// cost twice what the lists do): the interface a key is filed under is the one whose PortMacDb lists it. It
// is asked first of the interface the shadow's entry of the key holds (the one the key was filed with, unless
// a writer changed the entry in place since), then of the interface the last such search ended at (entries
// changed in place come in runs: a LAG's, a port's), and only then of every interface.
//
// The collections' faces (`vlanMacDbIs/Del`, `portMacDbIs/Del`, `macInfoIs/Del`, a VLAN node's
// `portVlanMacDbIs/Del/DelAll`, a node's `macListIs/Del/DelAll`; by name too) work on the same lists: a key
// is in all three indexes or in none, so a face that deletes a node or a key takes the keys it drops out of
// every index, and files through updateMacEntryDb's own steps. Each node keeps a plain pointer to the
// indexes that hold it (null once it left them: its faces then refuse a change); no entry costs more.
//
// Owns every node; holds the shadow as a plain back pointer. A removal that empties a node keeps it, when
// nothing else holds it, among a few spares of its kind (with the map slot that filed it), and a later add
// takes a spare before the heap: a flush followed by learns on the same port and VLAN (a burst learned
// again) reuses the nodes and their key lists' chunk-pointer capacity instead of making them anew. Spares
// are not filed: the lookups and sizes never see them. Invariants: a key is in I's PortMacDb list exactly
// when it is in the list of I's PortVlanMacDb under the key's VLAN (macInfo then answers I); only non-empty
// interfaces are filed; a removal leaves no empty PortMacDb or PortVlanMacDb node and no
// VlanMacDb without interfaces (an add with the empty interface may leave an empty VlanMacDb behind); every
// key under VlanMacDb V has VLAN V. Keys carry a VLAN from 1 to 4094.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Qit/Attributes.h"
#include "Qit/BlockAlloc.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "common/KeldaL2TypeRecord.h"

namespace KeldaL2 {

class MacTblShadow;
class MacEntryDb;

// A key as one ordered number: VLAN in bits 48 to 59, MAC address in bits 0 to 47.
inline std::uint64_t packMacVlanKey(Bridging::MacVlanPair const& k) {
  return (std::uint64_t(k.vlanId().value()) << 48) | k.macAddr().toU64();
}
inline Bridging::MacVlanPair unpackMacVlanKey(std::uint64_t v) {
  return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(v & 0xffffffffffffull),
                               Bridging::VlanId::unchecked(std::uint16_t(v >> 48)));
}

// The interface a key is filed under. The default holds the empty interface. Its text is the interface's
// alone ("'Ethernet1'"); read from text it takes the framed form with its one attribute, "intfId".
class MacInfo : public Qit::Value {
 public:
#define KELDAL2_MAC_INFO_ATTRS(A) A(BARE_PRINT, intfId, IntfId, ::Nexo::IntfId, ::Nexo::IntfId())
  QIT_VALUE(MacInfo, Qit::Value, "KeldaL2::MacInfo", KELDAL2_MAC_INFO_ATTRS)
#undef KELDAL2_MAC_INFO_ATTRS
};

// An ordered list of keys, walked by position: `atOrAfter(key)` and `after(key)` give the packed key or 0 (no
// key packs to 0: VLAN 0 is never filed). The keys lie in sorted runs of at most 128 (chunks, found by a
// binary search over the chunks' last keys), so a walk reads them in order from few cache lines and a key
// costs about 8 to 16 bytes; an insert or erase moves at most one chunk's keys and the chunk pointers.
class MacKeyList {
 public:
  MacKeyList() = default;
  MacKeyList(MacKeyList const&) = delete;
  MacKeyList& operator=(MacKeyList const&) = delete;

  bool has(std::uint64_t k) const;
  std::size_t size() const { return size_; }
  std::uint64_t atOrAfter(std::uint64_t k, std::uint64_t end = ~0ull) const;
  std::uint64_t after(std::uint64_t k, std::uint64_t end = ~0ull) const { return atOrAfter(k + 1, end); }
  // Past every key, with room in the last chunk (addresses learned in order): appended inline, with no
  // search; anything else is `insertSorted`.
  // The test reads the list's own tail pointer and last key, then the last chunk's count: no load of the
  // chunk pointers' array, nor of the last chunk's last key.
  bool insert(std::uint64_t k) {
    if (Chunk* const last = tail_; last != nullptr && last->count < chunkKeys && lastKey_ < k) {
      last->keys[last->count++] = k;
      lastKey_ = k;
      ++size_;
      return true;
    }
    return insertSorted(k);
  }
  bool erase(std::uint64_t k);
  // Takes every key out (the chunks go back to their blocks).
  void clear();

  // Calls f(key) for each key at or after `from` and below `end`, in order, until f returns false; returns
  // the key f refused, or 0 when the keys ran out. f may change the indexes: when `changes` moved during a
  // call, the walk finds its place again after the key it was on.
  template <class F>
  std::uint64_t walk(std::uint64_t from, std::uint64_t end, std::uint64_t const& changes, F&& f) const {
    std::size_t c = 0, i = 0;
    seek(from, c, i);
    while (c < chunks_.size()) {
      Chunk const& ch = *chunks_[c];
      if (i >= ch.count) {
        ++c;
        i = 0;
        continue;
      }
      std::uint64_t k = ch.keys[i];
      if (k >= end) return 0;
      std::uint64_t before = changes;
      if (!f(k)) return k;
      if (changes != before)
        seek(k + 1, c, i);
      else
        ++i;
    }
    return 0;
  }

 private:
  static constexpr std::size_t chunkKeys = 128;
  // Cells of the class's blocks, not the heap: a burst of learns that adds chunks takes those an earlier
  // table dropped.
  struct Chunk : Qit::BlockAlloc<Chunk> {
    std::size_t count = 0;
    std::uint64_t keys[chunkKeys];
  };
  bool insertSorted(std::uint64_t k);
  // Sets `tail_` and `lastKey_` from the chunks, after anything but an inline append changed them.
  void tailIs();
  // The chunk that holds the first key at or after k, and that key's place in it (chunk count when none).
  void seek(std::uint64_t k, std::size_t& c, std::size_t& i) const;
  // The last chunk (null with none) and the list's last key, its largest (0 with none): the inline append's
  // test, beside the chunk pointers.
  Chunk* tail_ = nullptr;
  std::uint64_t lastKey_ = 0;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
};

// The keys on one interface (all VLANs). By name: `intfId` (read only) and `macList` (read, set and delete
// by key). A node's faces file and unfile keys through the indexes that hold it: `macListIs(key, true)`
// files the key under this interface (in the VLAN's node too), `macListDel(key)` takes a key listed here out
// of every index and answers whether it was listed, and either may drop nodes as `updateMacEntryDb` does. A
// node no longer held by the indexes keeps its (empty) list and refuses a change ("null ValidPtr").
class PortMacDb : public Qit::PtrInterface {
 public:
#define KELDAL2_PORT_MAC_DB_ATTRS(A)    \
  A(RO, intfId, IntfId, ::Nexo::IntfId) \
  A(INDEXED, macList, MacList, ::Bridging::MacVlanPair, bool)
  QIT_DECLARE(PortMacDb, Qit::PtrInterface, "KeldaL2::PortMacDb", KELDAL2_PORT_MAC_DB_ATTRS)
#undef KELDAL2_PORT_MAC_DB_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  PortMacDb(Nexo::IntfId intfId, MacEntryDb* db) : intfId_(std::move(intfId)), db_(db) {}

  // Whether the key is listed (every listed key maps to true).
  bool macList(Bridging::MacVlanPair const& key) const { return list_.has(packMacVlanKey(key)); }
  // true files the key here; false is no stored value (every listed key maps to true): it deletes.
  void macListIs(Bridging::MacVlanPair const& key, bool value);
  bool macListDel(Bridging::MacVlanPair const& key);
  void macListDelAll();
  std::size_t macListSize() const { return list_.size(); }
  // Position walk in list order; a default (all-zero) key when nothing is at or after the position.
  Bridging::MacVlanPair macListFirst() const { return unpack(list_.atOrAfter(0)); }
  Bridging::MacVlanPair macListAtOrAfter(Bridging::MacVlanPair const& key) const {
    return unpack(list_.atOrAfter(packMacVlanKey(key)));
  }
  Bridging::MacVlanPair macListNext(Bridging::MacVlanPair const& key) const {
    return unpack(list_.after(packMacVlanKey(key)));
  }
  // Walks the keys at or after `from` (see MacKeyList::walk); `changes` is the indexes' change count.
  template <class F>
  Bridging::MacVlanPair macListWalk(Bridging::MacVlanPair const& from, std::uint64_t const& changes,
                                    F&& f) const {
    return unpack(list_.walk(packMacVlanKey(from), ~0ull, changes,
                             [&](std::uint64_t k) { return f(unpackMacVlanKey(k)); }));
  }

 private:
  friend class MacEntryDb;
  friend class PortVlanMacDb;
  static Bridging::MacVlanPair unpack(std::uint64_t v) {
    return v ? unpackMacVlanKey(v) : Bridging::MacVlanPair();
  }
  // The indexes holding the node (null once it left them).
  MacEntryDb* db_;
  MacKeyList list_;
};

// The keys of one VLAN on one interface: the VLAN's run of its interface's list (none while the interface
// has no node: a node made by `portVlanMacDbIs` before any key). By name: `intfId`, `vlanId` (read only) and
// `macList` (read, set and delete by key), whose faces are the interface node's for keys of this VLAN (a
// key of another VLAN is refused).
class PortVlanMacDb : public Qit::PtrInterface {
 public:
#define KELDAL2_PORT_VLAN_MAC_DB_ATTRS(A)   \
  A(RO, intfId, IntfId, ::Nexo::IntfId)     \
  A(RO, vlanId, VlanId, ::Bridging::VlanId) \
  A(INDEXED, macList, MacList, ::Bridging::MacVlanPair, bool)
  QIT_DECLARE(PortVlanMacDb, Qit::PtrInterface, "KeldaL2::PortVlanMacDb", KELDAL2_PORT_VLAN_MAC_DB_ATTRS)
#undef KELDAL2_PORT_VLAN_MAC_DB_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  PortVlanMacDb(Nexo::IntfId intfId, Bridging::VlanId vlanId, Qit::Ptr<PortMacDb> port, MacEntryDb* db)
      : intfId_(std::move(intfId)), vlanId_(vlanId), port_(std::move(port)), db_(db) {}

  // Made again (`portVlanMacDbIs`) with another VLAN: the name-in-use error.
  void qitReinstantiate(Bridging::VlanId vlanId) const;

  bool macList(Bridging::MacVlanPair const& key) const {
    return key.vlanId() == vlanId_ && port_ && port_->macList(key);
  }
  void macListIs(Bridging::MacVlanPair const& key, bool value);
  bool macListDel(Bridging::MacVlanPair const& key);
  void macListDelAll();
  std::size_t macListSize() const { return size_; }
  Bridging::MacVlanPair macListFirst() const {
    return port_ ? PortMacDb::unpack(port_->list_.atOrAfter(lo(), hi())) : Bridging::MacVlanPair();
  }
  Bridging::MacVlanPair macListAtOrAfter(Bridging::MacVlanPair const& key) const {
    if (!port_) return Bridging::MacVlanPair();
    std::uint64_t k = packMacVlanKey(key);
    return PortMacDb::unpack(port_->list_.atOrAfter(k < lo() ? lo() : k, hi()));
  }
  Bridging::MacVlanPair macListNext(Bridging::MacVlanPair const& key) const {
    if (!port_) return Bridging::MacVlanPair();
    std::uint64_t k = packMacVlanKey(key);
    if (k < lo()) return macListFirst();
    return PortMacDb::unpack(port_->list_.after(k, hi()));
  }
  template <class F>
  Bridging::MacVlanPair macListWalk(Bridging::MacVlanPair const& from, std::uint64_t const& changes,
                                    F&& f) const {
    if (!port_) return Bridging::MacVlanPair();
    std::uint64_t k = packMacVlanKey(from);
    return PortMacDb::unpack(port_->list_.walk(k < lo() ? lo() : k, hi(), changes,
                                               [&](std::uint64_t x) { return f(unpackMacVlanKey(x)); }));
  }

 private:
  friend class MacEntryDb;
  friend class VlanMacDb;
  std::uint64_t lo() const { return std::uint64_t(vlanId_.value()) << 48; }
  std::uint64_t hi() const { return std::uint64_t(vlanId_.value() + 1u) << 48; }
  Qit::Ptr<PortMacDb> port_;
  MacEntryDb* db_;
  std::size_t size_ = 0;
};

// The interfaces that have keys in one VLAN, ordered by interface name. By name: `vlanId` (read only) and
// `portVlanMacDb` (read and delete by interface; a set by interface with the list (vlanId) finds or makes
// the node). Deleting an interface's node takes its keys out of every index (the removals drop the nodes
// they empty, as `updateMacEntryDb`'s do, this one too when it is left without interfaces).
class VlanMacDb : public Qit::PtrInterface {
 public:
  using PortVlanMap = std::map<Nexo::IntfId, Qit::Ptr<PortVlanMacDb>>;
#define KELDAL2_VLAN_MAC_DB_ATTRS(A)        \
  A(RO, vlanId, VlanId, ::Bridging::VlanId) \
  A(KEYED_MAKES, portVlanMacDb, PortVlanMacDb, ::Nexo::IntfId, ::KeldaL2::PortVlanMacDb, ::Bridging::VlanId)
  QIT_DECLARE(VlanMacDb, Qit::PtrInterface, "KeldaL2::VlanMacDb", KELDAL2_VLAN_MAC_DB_ATTRS)
#undef KELDAL2_VLAN_MAC_DB_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  VlanMacDb(Bridging::VlanId vlanId, MacEntryDb* db) : vlanId_(vlanId), db_(db) {}

  Qit::Ptr<PortVlanMacDb> portVlanMacDb(Nexo::IntfId const& intfId) const {
    auto it = portVlanMacDb_.find(intfId);
    return it == portVlanMacDb_.end() ? Qit::Ptr<PortVlanMacDb>() : it->second;
  }
  // The node of `intfId`, made when there is none; `vlanId` other than the node's (and this one's) is the
  // name-in-use error.
  Qit::Ptr<PortVlanMacDb> portVlanMacDbIs(Nexo::IntfId const& intfId, Bridging::VlanId vlanId);
  Qit::Ptr<PortVlanMacDb> portVlanMacDbDel(Nexo::IntfId const& intfId);
  void portVlanMacDbDelAll();
  std::size_t portVlanMacDbSize() const { return portVlanMacDb_.size(); }
  // The first interface node at or after `intfId` in name order (null: none).
  Qit::Ptr<PortVlanMacDb> portVlanMacDbAtOrAfter(Nexo::IntfId const& intfId) const {
    auto it = portVlanMacDb_.lower_bound(intfId);
    return it == portVlanMacDb_.end() ? Qit::Ptr<PortVlanMacDb>() : it->second;
  }
  Qit::Ptr<PortVlanMacDb> portVlanMacDbNext(Nexo::IntfId const& intfId) const {
    auto it = portVlanMacDb_.upper_bound(intfId);
    return it == portVlanMacDb_.end() ? Qit::Ptr<PortVlanMacDb>() : it->second;
  }
  PortVlanMap const& portVlanMacDbs() const { return portVlanMacDb_; }

 private:
  friend class MacEntryDb;
  MacEntryDb* db_;
  PortVlanMap portVlanMacDb_;
};

class MacEntryDb : public Qit::PtrInterface {
 public:
#define KELDAL2_MAC_ENTRY_DB_ATTRS(A)                                                                \
  A(KEYED_MAKES, vlanMacDb, VlanMacDb, ::Bridging::VlanId, ::KeldaL2::VlanMacDb)                     \
  A(KEYED_MAKES, portMacDb, PortMacDb, ::Nexo::IntfId, ::KeldaL2::PortMacDb)                         \
  A(INDEXED, macInfo, MacInfo, ::Bridging::MacVlanPair, ::KeldaL2::MacInfo)                          \
  A(NAMED_OP, updateMacEntryDb, UpdateMacEntryDb, ("key", "intfId", "add"), ::Bridging::MacVlanPair, \
    ::Nexo::IntfId, bool)
  QIT_DECLARE(MacEntryDb, Qit::PtrInterface, "KeldaL2::MacEntryDb", KELDAL2_MAC_ENTRY_DB_ATTRS)
#undef KELDAL2_MAC_ENTRY_DB_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  explicit MacEntryDb(MacTblShadow const* macTblShadow);
  ~MacEntryDb() override;

  MacTblShadow const* macTblShadow() const { return macTblShadow_; }
  // Advances with every change of the key lists (walks use it to know when to find their place again).
  std::uint64_t const& changeCount() const { return changes_; }

  // Files `key` under `intfId` (add) or takes it out of every index (remove; the empty interface stands for
  // the one the key is filed under, and is what every remover passes).
  void updateMacEntryDb(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId, bool add);
  // Files `key` under `intfId`, as `updateMacEntryDb(key, intfId, true)` does: inline, without the call,
  // while the trace is off and the interface-and-VLAN node the last add filed under takes the key (a learn
  // files one key, and learns come in runs from one port and VLAN); else through the call.
  [[gnu::always_inline]] void fileKey(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId) {
    PortVlanMacDb* const node = lastFiled_;
    if (node != nullptr && trace_.quietAt(Qit::TraceHandle::anyLevel) && node->vlanId() == key.vlanId() &&
        node->intfId() == intfId)
      fileAt(*node, packMacVlanKey(key));
    else
      updateMacEntryDb(key, intfId, true);
  }

  // Lookups: null (or the default MacInfo) when absent.
  Qit::Ptr<VlanMacDb> vlanMacDb(Bridging::VlanId vlanId) const { return vlanMacDb_[vlanId.value() & 0xfff]; }
  std::size_t vlanMacDbSize() const { return vlanCount_; }
  Qit::Ptr<PortMacDb> portMacDb(Nexo::IntfId const& intfId) const {
    auto it = portMacDb_.find(intfId.stringValue());
    return it == portMacDb_.end() ? Qit::Ptr<PortMacDb>() : it->second;
  }
  std::size_t portMacDbSize() const { return portMacDb_.size(); }
  MacInfo macInfo(Bridging::MacVlanPair const& key) const;

  // The collections' faces (by name too). The three indexes share one list of keys per interface, so a key
  // is in all three or in none: each delete takes the keys it drops out of every index (the removals drop
  // the nodes they empty, as `updateMacEntryDb`'s do) and returns the node, emptied; none traces.
  // The node of `vlanId` (1 to 4094), made when there is none.
  Qit::Ptr<VlanMacDb> vlanMacDbIs(Bridging::VlanId vlanId);
  Qit::Ptr<VlanMacDb> vlanMacDbDel(Bridging::VlanId vlanId);
  // The node of `intfId`, made (with no keys) when there is none.
  Qit::Ptr<PortMacDb> portMacDbIs(Nexo::IntfId const& intfId);
  Qit::Ptr<PortMacDb> portMacDbDel(Nexo::IntfId const& intfId);
  // Files `key` under `info`'s interface, out of the one it was filed under (the empty interface: out of
  // every index).
  void macInfoIs(Bridging::MacVlanPair const& key, MacInfo const& info);
  // Takes `key` out of every index; the MacInfo it had (the default when it was not filed).
  MacInfo macInfoDel(Bridging::MacVlanPair const& key);
  // Whether `key` is filed under `intfId` (the empty interface: never).
  bool filedUnder(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId) const;
  // The number of keys filed (every list's keys once).
  std::size_t macInfoSize() const { return filed_; }

  // The clean-state reset empties the three indexes, in this order. With macInfo emptied no key is filed:
  // the key lists are emptied, and their nodes stay (empty) until the two others drop them. Either of the
  // two others empties the key lists first when keys are filed (every key is in both).
  void macInfoDelAll();
  void vlanMacDbDelAll();
  void portMacDbDelAll();

 private:
  friend class PortMacDb;
  friend class PortVlanMacDb;
  friend class VlanMacDb;
  // updateMacEntryDb without its trace (the faces' adds and removals): the removal of a key with a named
  // interface requires it listed there.
  void update(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId, bool add);
  // A face changed the key lists or dropped nodes.
  void facesChanged() {
    ++changes_;
    lastFiled_ = nullptr;
  }
  // Files the packed key `packed` under `node`'s interface and VLAN (the key's VLAN).
  [[gnu::always_inline]] void fileAt(PortVlanMacDb& node, std::uint64_t packed) {
    ++changes_;
    if (node.port_->list_.insert(packed)) {
      ++node.size_;
      ++filed_;
    }
  }
  // `intfId`'s node (null: none), from the last filing's node or the last found when it is that one.
  PortMacDb* portNodeOf(Nexo::IntfId const& intfId) const;
  // The PortMacDb that lists `packed` (null: none), asked first of `hint`'s (see the class comment).
  PortMacDb* filedNode(std::uint64_t packed, Nexo::IntfId const& hint) const;
  // The interface the shadow's entry of `key` holds (empty without an entry).
  Nexo::IntfId const& entryIntf(Bridging::MacVlanPair const& key) const;

  // What a learn's filing reads comes first, together (its few lines, not two ends of the VLAN array).
  // The shadow's trace handle ("KeldaL2MacTblShadow").
  Qit::TraceHandle& trace_;
  MacTblShadow const* macTblShadow_;
  std::uint64_t changes_ = 0;
  // The interface-and-VLAN node the last add filed under (learns come in runs from one port and VLAN), so
  // that the next add there skips the interface and VLAN look-ups; cleared by every removal, which may drop
  // nodes.
  PortVlanMacDb* lastFiled_ = nullptr;
  // The keys filed, and the node the last search for a key's filing ended at (see the class comment; a
  // flush's removals come from one interface, and every removal clears `lastFiled_`): null once it is
  // dropped.
  std::size_t filed_ = 0;
  mutable PortMacDb* lastFound_ = nullptr;
  std::size_t vlanCount_ = 0;
  using PortMap = std::unordered_map<std::string, Qit::Ptr<PortMacDb>>;
  PortMap portMacDb_;
  Qit::Ptr<VlanMacDb> vlanMacDb_[4096];

  // The nodes and map slots removals emptied, for the next adds (see the class comment): each list holds at
  // most `maxSpares`, every node in them held by the list alone, with no keys and no interfaces.
  static constexpr std::size_t maxSpares = 32;
  struct Spares {
    std::vector<Qit::Ptr<VlanMacDb>> vlans;
    std::vector<Qit::Ptr<PortMacDb>> ports;
    std::vector<Qit::Ptr<PortVlanMacDb>> portVlans;
    std::vector<PortMap::node_type> portSlots;
    std::vector<VlanMacDb::PortVlanMap::node_type> portVlanSlots;
  };
  Spares spares_;
  // Keeps `node` (emptied, just unfiled) as a spare when nothing else holds it and its list has room.
  template <class T>
  static void spareIs(std::vector<Qit::Ptr<T>>& list, Qit::Ptr<T>&& node);
  Qit::Ptr<VlanMacDb> newVlanMacDb(Bridging::VlanId vlanId);
  Qit::Ptr<PortMacDb>& portMacDbSlot(Nexo::IntfId const& intfId);
  Qit::Ptr<PortVlanMacDb>& portVlanMacDbSlot(VlanMacDb& vlan, Nexo::IntfId const& intfId);
  // `slot`'s new node of `intfId` in `vlanId` over `port` (a spare, or a new one).
  void newPortVlanMacDb(Qit::Ptr<PortVlanMacDb>& slot, Nexo::IntfId const& intfId, Bridging::VlanId vlanId,
                        Qit::Ptr<PortMacDb> const& port);
};

}  // namespace KeldaL2
