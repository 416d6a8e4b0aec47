#include "mac/shadow/KeldaL2MacEntryDb.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Ptr.h"
#include "Qit/Trace.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  return handle;
}

// An interface-and-VLAN node of VLAN `current` asked for as one of `given`: the name-in-use error.
void sameVlan(Bridging::VlanId given, Bridging::VlanId current) {
  if (given.value() == current.value()) return;
  Qit::throwNameInUseException(
      "Reinstantiating the pointer interface where constructor parameter attribute _vlanId has a different "
      "value of " +
      std::string(Qit::textOf(given)) + " than the current value of " + std::string(Qit::textOf(current)) +
      " not allowed");
}

// The indexes of a node that may change them: a node no longer held by them refuses.
MacEntryDb* attachedDb(MacEntryDb* db) {
  if (db == nullptr) Qit::throwNullValidPtr();
  return db;
}

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::MacEntryDb, "KeldaL2::MacEntryDb")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PortMacDb, "KeldaL2::PortMacDb", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PortVlanMacDb, "KeldaL2::PortVlanMacDb", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanMacDb, "KeldaL2::VlanMacDb", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(KeldaL2::MacInfo, "KeldaL2::MacInfo", "")

// ---- the nodes' faces ----

void PortMacDb::macListIs(Bridging::MacVlanPair const& key, bool value) {
  if (!value) {
    macListDel(key);
    return;
  }
  Nexo::IntfId const intf = intfId_;
  attachedDb(db_)->update(key, intf, true);
}

bool PortMacDb::macListDel(Bridging::MacVlanPair const& key) {
  if (!macList(key)) return false;
  Nexo::IntfId const intf = intfId_;
  attachedDb(db_)->update(key, intf, false);
  return true;
}

void PortMacDb::macListDelAll() {
  if (list_.size() == 0) return;
  Nexo::IntfId const intf = intfId_;
  MacEntryDb* const db = attachedDb(db_);
  // The last removal drops this node from the indexes.
  while (list_.size() != 0) db->update(unpackMacVlanKey(list_.atOrAfter(0)), intf, false);
}

void PortVlanMacDb::qitReinstantiate(Bridging::VlanId vlanId) const { sameVlan(vlanId, vlanId_); }

void PortVlanMacDb::macListIs(Bridging::MacVlanPair const& key, bool value) {
  if (!value) {
    macListDel(key);
    return;
  }
  MacEntryDb* const db = attachedDb(db_);
  // The node's list is its VLAN's run of the interface's keys: a key of another VLAN has no place in it.
  if (key.vlanId().value() != vlanId_.value())
    Qit::throwRangeException("key of VLAN " + key.vlanId().stringValue() + " in the keys of VLAN " +
                             vlanId_.stringValue() + " not allowed");
  Nexo::IntfId const intf = intfId_;
  db->update(key, intf, true);
}

bool PortVlanMacDb::macListDel(Bridging::MacVlanPair const& key) {
  if (!macList(key)) return false;
  Nexo::IntfId const intf = intfId_;
  attachedDb(db_)->update(key, intf, false);
  return true;
}

void PortVlanMacDb::macListDelAll() {
  // The last removal drops this node (and its VLAN's, left without interfaces) from the indexes.
  while (size_ != 0) macListDel(macListFirst());
}

Qit::Ptr<PortVlanMacDb> VlanMacDb::portVlanMacDbIs(Nexo::IntfId const& intfId, Bridging::VlanId vlanId) {
  if (Qit::Ptr<PortVlanMacDb> const node = portVlanMacDb(intfId)) {
    node->qitReinstantiate(vlanId);
    return node;
  }
  // Every node under this VLAN's is of this VLAN: another is a node of this VLAN made with another.
  sameVlan(vlanId, vlanId_);
  if (db_ == nullptr) return portVlanMacDb_[intfId] = new PortVlanMacDb(intfId, vlanId_, nullptr, nullptr);
  Qit::Ptr<PortVlanMacDb>& slot = db_->portVlanMacDbSlot(*this, intfId);
  // The interface has no keys in this VLAN (they would have this node): its list's run here is empty.
  db_->newPortVlanMacDb(slot, intfId, vlanId_, db_->portMacDb(intfId));
  return slot;
}

Qit::Ptr<PortVlanMacDb> VlanMacDb::portVlanMacDbDel(Nexo::IntfId const& intfIdIn) {
  Nexo::IntfId const intfId = intfIdIn;
  Qit::Ptr<PortVlanMacDb> const node = portVlanMacDb(intfId);
  if (!node) return node;
  // Keys only in a node the indexes hold; the last removal drops it.
  node->macListDelAll();
  if (auto it = portVlanMacDb_.find(intfId); it != portVlanMacDb_.end() && it->second == node)
    portVlanMacDb_.erase(it);
  node->db_ = nullptr;
  node->port_ = nullptr;
  if (db_ != nullptr) db_->facesChanged();
  return node;
}

void VlanMacDb::portVlanMacDbDelAll() {
  while (!portVlanMacDb_.empty()) portVlanMacDbDel(portVlanMacDb_.begin()->first);
}

// ---- the indexes' faces ----

Qit::Ptr<VlanMacDb> MacEntryDb::vlanMacDbIs(Bridging::VlanId vlanId) {
  Bridging::VlanId const checked(vlanId.value());  // refuses 0 and VLANs above 4094
  Qit::Ptr<VlanMacDb>& slot = vlanMacDb_[checked.value()];
  if (!slot) {
    slot = newVlanMacDb(checked);
    ++vlanCount_;
  }
  return slot;
}

Qit::Ptr<VlanMacDb> MacEntryDb::vlanMacDbDel(Bridging::VlanId vlanId) {
  Qit::Ptr<VlanMacDb> const node = vlanMacDb(vlanId);
  if (!node) return node;
  node->portVlanMacDbDelAll();
  // Its last interface's removals may have dropped it already.
  if (Qit::Ptr<VlanMacDb>& slot = vlanMacDb_[vlanId.value() & 0xfff]; slot == node) {
    slot = nullptr;
    --vlanCount_;
  }
  node->db_ = nullptr;
  facesChanged();
  return node;
}

Qit::Ptr<PortMacDb> MacEntryDb::portMacDbIs(Nexo::IntfId const& intfId) { return portMacDbSlot(intfId); }

Qit::Ptr<PortMacDb> MacEntryDb::portMacDbDel(Nexo::IntfId const& intfIdIn) {
  Nexo::IntfId const intfId = intfIdIn;
  Qit::Ptr<PortMacDb> const node = portMacDb(intfId);
  if (!node) return node;
  // The last removal drops it (a node with no keys is dropped here).
  node->macListDelAll();
  if (auto it = portMacDb_.find(intfId.stringValue()); it != portMacDb_.end() && it->second == node)
    portMacDb_.erase(it);
  if (lastFound_ == node.ptr()) lastFound_ = nullptr;
  node->db_ = nullptr;
  facesChanged();
  return node;
}

void MacEntryDb::macInfoIs(Bridging::MacVlanPair const& key, MacInfo const& info) {
  Nexo::IntfId const intf = info.intfId();
  Nexo::IntfId const filed = macInfo(key).intfId();
  if (filed == intf) return;
  if (!filed.empty()) update(key, filed, false);
  if (!intf.empty()) update(key, intf, true);
}

MacInfo MacEntryDb::macInfoDel(Bridging::MacVlanPair const& key) {
  MacInfo const info = macInfo(key);
  if (!info.intfId().empty()) update(key, info.intfId(), false);
  return info;
}

void MacKeyList::seek(std::uint64_t k, std::size_t& c, std::size_t& i) const {
  auto it = std::lower_bound(
      chunks_.begin(), chunks_.end(), k,
      [](std::unique_ptr<Chunk> const& ch, std::uint64_t v) { return ch->keys[ch->count - 1] < v; });
  c = std::size_t(it - chunks_.begin());
  if (c == chunks_.size()) {
    i = 0;
    return;
  }
  Chunk const& ch = **it;
  i = std::size_t(std::lower_bound(ch.keys, ch.keys + ch.count, k) - ch.keys);
}

bool MacKeyList::has(std::uint64_t k) const {
  std::size_t c, i;
  seek(k, c, i);
  return c < chunks_.size() && chunks_[c]->keys[i] == k;
}

std::uint64_t MacKeyList::atOrAfter(std::uint64_t k, std::uint64_t end) const {
  std::size_t c, i;
  seek(k, c, i);
  if (c == chunks_.size()) return 0;
  std::uint64_t v = chunks_[c]->keys[i];
  return v < end ? v : 0;
}

void MacKeyList::tailIs() {
  tail_ = chunks_.empty() ? nullptr : chunks_.back().get();
  lastKey_ = tail_ != nullptr ? tail_->keys[tail_->count - 1] : 0;
}

bool MacKeyList::insertSorted(std::uint64_t k) {
  // Past every key with the last chunk full: appended to a new chunk, with no search; a run of appends
  // leaves full chunks behind.
  if (tail_ != nullptr && lastKey_ < k) {
    chunks_.push_back(std::make_unique<Chunk>());
    Chunk* const last = chunks_.back().get();
    last->keys[last->count++] = k;
    ++size_;
    tailIs();
    return true;
  }
  std::size_t c, i;
  seek(k, c, i);
  if (c < chunks_.size() && chunks_[c]->keys[i] == k) return false;
  if (chunks_.empty()) {
    chunks_.push_back(std::make_unique<Chunk>());
    c = 0;
    i = 0;
  } else if (c == chunks_.size()) {
    // Past every key: append to the last chunk.
    c = chunks_.size() - 1;
    i = chunks_[c]->count;
  }
  Chunk* ch = chunks_[c].get();
  if (ch->count == chunkKeys && c + 1 < chunks_.size() && chunks_[c + 1]->count < chunkKeys) {
    // A full chunk with room after it: its last key (or the key itself, when it goes last) moves to the
    // front of the next chunk, so that inserts into the middle of a list (keys of several VLANs learned in
    // turns) fill chunks before they split them.
    Chunk& next = *chunks_[c + 1];
    std::copy_backward(next.keys, next.keys + next.count, next.keys + next.count + 1);
    ++next.count;
    ++size_;
    if (i == chunkKeys) {
      next.keys[0] = k;
    } else {
      next.keys[0] = ch->keys[chunkKeys - 1];
      std::copy_backward(ch->keys + i, ch->keys + chunkKeys - 1, ch->keys + chunkKeys);
      ch->keys[i] = k;
    }
    tailIs();
    return true;
  }
  if (ch->count == chunkKeys && c > 0 && chunks_[c - 1]->count < chunkKeys) {
    // Likewise with room before it: its first key (or the key itself, when it goes first) moves to the end
    // of the chunk before.
    Chunk& prev = *chunks_[c - 1];
    ++size_;
    if (i == 0) {
      prev.keys[prev.count++] = k;
    } else {
      prev.keys[prev.count++] = ch->keys[0];
      std::copy(ch->keys + 1, ch->keys + i, ch->keys);
      ch->keys[i - 1] = k;
    }
    tailIs();
    return true;
  }
  if (ch->count == chunkKeys) {
    // Split the full chunk in halves and insert into the half the key belongs to.
    auto upper = std::make_unique<Chunk>();
    std::size_t half = chunkKeys / 2;
    std::copy(ch->keys + half, ch->keys + chunkKeys, upper->keys);
    upper->count = chunkKeys - half;
    ch->count = half;
    chunks_.insert(chunks_.begin() + std::ptrdiff_t(c) + 1, std::move(upper));
    if (i > half) {
      ++c;
      i -= half;
      ch = chunks_[c].get();
    }
  }
  std::copy_backward(ch->keys + i, ch->keys + ch->count, ch->keys + ch->count + 1);
  ch->keys[i] = k;
  ++ch->count;
  ++size_;
  tailIs();
  return true;
}

void MacKeyList::clear() {
  chunks_.clear();
  size_ = 0;
  tailIs();
}

bool MacKeyList::erase(std::uint64_t k) {
  std::size_t c, i;
  seek(k, c, i);
  if (c == chunks_.size() || chunks_[c]->keys[i] != k) return false;
  Chunk* ch = chunks_[c].get();
  std::copy(ch->keys + i + 1, ch->keys + ch->count, ch->keys + i);
  if (--ch->count == 0) chunks_.erase(chunks_.begin() + std::ptrdiff_t(c));
  --size_;
  tailIs();
  return true;
}

MacEntryDb::MacEntryDb(MacTblShadow const* macTblShadow)
    : trace_(_defaultTraceHandle()), macTblShadow_(macTblShadow) {}

MacEntryDb::~MacEntryDb() {
  vlanMacDbDelAll();
  portMacDbDelAll();
  macInfoDelAll();
}

Nexo::IntfId const& MacEntryDb::entryIntf(Bridging::MacVlanPair const& key) const {
  static Nexo::IntfId const none;
  MacEntry const* const entry =
      macTblShadow_ != nullptr && macTblShadow_->tbl() ? macTblShadow_->macEntryFind(key) : nullptr;
  return entry != nullptr ? entry->intfId() : none;
}

PortMacDb* MacEntryDb::portNodeOf(Nexo::IntfId const& intfId) const {
  if (lastFiled_ != nullptr && lastFiled_->intfId() == intfId) return lastFiled_->port_.ptr();
  if (lastFound_ != nullptr && lastFound_->intfId() == intfId) return lastFound_;
  auto it = portMacDb_.find(intfId.stringValue());
  return it == portMacDb_.end() ? nullptr : it->second.ptr();
}

PortMacDb* MacEntryDb::filedNode(std::uint64_t packed, Nexo::IntfId const& hint) const {
  if (filed_ == 0) return nullptr;
  PortMacDb* const asked = hint.empty() ? nullptr : portNodeOf(hint);
  if (asked != nullptr && asked->list_.has(packed)) return lastFound_ = asked;
  PortMacDb* const last = lastFound_;
  if (last != nullptr && last != asked && last->list_.has(packed)) return last;
  for (auto const& [name, node] : portMacDb_) {
    if (node.ptr() != asked && node.ptr() != last && node->list_.has(packed)) return lastFound_ = node.ptr();
  }
  return nullptr;
}

MacInfo MacEntryDb::macInfo(Bridging::MacVlanPair const& key) const {
  PortMacDb const* const node = filedNode(packMacVlanKey(key), entryIntf(key));
  return node ? MacInfo(node->intfId()) : MacInfo();
}

bool MacEntryDb::filedUnder(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId) const {
  if (intfId.empty()) return false;
  PortMacDb const* const node = portNodeOf(intfId);
  return node != nullptr && node->list_.has(packMacVlanKey(key));
}

void MacEntryDb::macInfoDelAll() {
  ++changes_;
  lastFiled_ = nullptr;
  for (auto const& [name, node] : portMacDb_) node->list_.clear();
  for (auto const& vlan : vlanMacDb_) {
    if (!vlan) continue;
    for (auto const& [intf, node] : vlan->portVlanMacDb_) node->size_ = 0;
  }
  filed_ = 0;
}

void MacEntryDb::vlanMacDbDelAll() {
  if (filed_ != 0) macInfoDelAll();
  ++changes_;
  lastFiled_ = nullptr;
  for (auto& v : vlanMacDb_) {
    if (!v) continue;
    // A holder elsewhere keeps nodes no longer in the indexes, each with no keys.
    v->db_ = nullptr;
    for (auto const& [intf, node] : v->portVlanMacDb_) node->db_ = nullptr;
    v = nullptr;
  }
  vlanCount_ = 0;
}

void MacEntryDb::portMacDbDelAll() {
  if (filed_ != 0) macInfoDelAll();
  ++changes_;
  lastFiled_ = nullptr;
  lastFound_ = nullptr;
  for (auto const& [name, node] : portMacDb_) node->db_ = nullptr;
  portMacDb_.clear();
}

template <class T>
void MacEntryDb::spareIs(std::vector<Qit::Ptr<T>>& list, Qit::Ptr<T>&& node) {
  // One reference, `node`'s own: no walker or caller still reads it, so it may come back under another
  // interface or VLAN. Another holder keeps a node that no longer belongs to the indexes.
  if (!node) return;
  if (node->references() == 1 && list.size() < maxSpares)
    list.push_back(std::move(node));
  else
    node->db_ = nullptr;
  node = nullptr;
}

Qit::Ptr<VlanMacDb> MacEntryDb::newVlanMacDb(Bridging::VlanId vlanId) {
  if (spares_.vlans.empty()) return new VlanMacDb(vlanId, this);
  Qit::Ptr<VlanMacDb> node = std::move(spares_.vlans.back());
  spares_.vlans.pop_back();
  node->vlanId_ = vlanId;
  return node;
}

Qit::Ptr<PortMacDb>& MacEntryDb::portMacDbSlot(Nexo::IntfId const& intfId) {
  std::string const& name = intfId.stringValue();
  if (auto it = portMacDb_.find(name); it != portMacDb_.end()) return it->second;
  PortMap::iterator it;
  if (spares_.portSlots.empty()) {
    it = portMacDb_.emplace(name, nullptr).first;
  } else {
    PortMap::node_type slot = std::move(spares_.portSlots.back());
    spares_.portSlots.pop_back();
    slot.key() = name;
    it = portMacDb_.insert(std::move(slot)).position;
  }
  if (spares_.ports.empty()) {
    it->second = new PortMacDb(intfId, this);
  } else {
    it->second = std::move(spares_.ports.back());
    spares_.ports.pop_back();
    it->second->intfId_ = intfId;
  }
  return it->second;
}

void MacEntryDb::newPortVlanMacDb(Qit::Ptr<PortVlanMacDb>& slot, Nexo::IntfId const& intfId,
                                  Bridging::VlanId vlanId, Qit::Ptr<PortMacDb> const& port) {
  if (spares_.portVlans.empty()) {
    slot = new PortVlanMacDb(intfId, vlanId, port, this);
    return;
  }
  slot = std::move(spares_.portVlans.back());
  spares_.portVlans.pop_back();
  slot->intfId_ = intfId;
  slot->vlanId_ = vlanId;
  slot->port_ = port;
}

Qit::Ptr<PortVlanMacDb>& MacEntryDb::portVlanMacDbSlot(VlanMacDb& vlan, Nexo::IntfId const& intfId) {
  auto& map = vlan.portVlanMacDb_;
  if (auto it = map.find(intfId); it != map.end()) return it->second;
  if (spares_.portVlanSlots.empty()) return map[intfId];
  VlanMacDb::PortVlanMap::node_type slot = std::move(spares_.portVlanSlots.back());
  spares_.portVlanSlots.pop_back();
  slot.key() = intfId;
  return map.insert(std::move(slot)).position->second;
}

void MacEntryDb::updateMacEntryDb(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId, bool add) {
  QTRACE(_defaultTraceHandle(), 5,
         "updateMacEntryDb"
             << " vlanId: " << key.vlanId().value() << " mac: " << key.macAddr().stringValue()
             << " intfId: " << intfId.stringValue() << " add: " << (add ? 1 : 0));
  update(key, intfId, add);
}

void MacEntryDb::update(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId, bool add) {
  QIT_ASSERT_TEXT(key.vlanId().value() != 0, "key.vlanId()");
  Bridging::VlanId vlanId(key.vlanId().value());  // refuses VLANs above 4094
  Qit::Ptr<VlanMacDb>& vlanNode = vlanMacDb_[vlanId.value()];
  if (!vlanNode) {
    vlanNode = newVlanMacDb(vlanId);
    ++vlanCount_;
  }
  std::uint64_t packed = packMacVlanKey(key);
  // A removal with the empty interface takes the one the key is filed under: a copy, since the removal can
  // drop the node that holds it (made only then).
  std::optional<Nexo::IntfId> filedIntf;
  Nexo::IntfId const* intf = &intfId;
  if (intfId.empty()) {
    if (add) return;
    PortMacDb* filed = filedNode(packed, entryIntf(key));
    if (!filed) return;
    intf = &filedIntf.emplace(filed->intfId());
  }
  QIT_ASSERT_TEXT(!intf->empty(), "!!intfId");
  if (add && lastFiled_ != nullptr && lastFiled_->vlanId() == vlanId && lastFiled_->intfId() == *intf) {
    fileAt(*lastFiled_, packed);
    return;
  }

  Qit::Ptr<PortMacDb>& portNode = portMacDbSlot(*intf);
  Qit::Ptr<PortVlanMacDb>& portVlanNode = portVlanMacDbSlot(*vlanNode, *intf);
  if (!portVlanNode)
    newPortVlanMacDb(portVlanNode, *intf, vlanId, portNode);
  else if (portVlanNode->port_ != portNode)
    // A node made before its interface had one (or while an earlier one of it was filed) and holding no
    // keys: it takes the interface's list.
    portVlanNode->port_ = portNode;

  ++changes_;
  if (add) {
    if (portNode->list_.insert(packed)) {
      ++portVlanNode->size_;
      ++filed_;
    }
    lastFiled_ = portVlanNode.ptr();
    return;
  }
  lastFiled_ = nullptr;
  // The interface-and-VLAN node's list is the run of the key's VLAN in the interface's list: one erase
  // takes the key out of both, and fails exactly when the key is in neither.
  bool const listed = portNode->list_.erase(packed);
  QIT_ASSERT_TEXT(listed, "portVlanMacDb->macList( key )");
  --filed_;
  if (--portVlanNode->size_ == 0) {
    VlanMacDb::PortVlanMap::node_type slot = vlanNode->portVlanMacDb_.extract(*intf);
    // A spare holds no interface node: the port node can be kept too once it empties. A node another holder
    // keeps (a walk over its keys, say) keeps it.
    if (slot.mapped()->references() == 1) slot.mapped()->port_ = nullptr;
    spareIs(spares_.portVlans, std::move(slot.mapped()));
    if (spares_.portVlanSlots.size() < maxSpares) spares_.portVlanSlots.push_back(std::move(slot));
  }
  if (vlanNode->portVlanMacDb_.empty()) {
    spareIs(spares_.vlans, std::move(vlanNode));
    --vlanCount_;
  }
  if (portNode->list_.size() == 0) {
    if (lastFound_ == portNode.ptr()) lastFound_ = nullptr;
    PortMap::node_type slot = portMacDb_.extract(intf->stringValue());
    spareIs(spares_.ports, std::move(slot.mapped()));
    if (spares_.portSlots.size() < maxSpares) spares_.portSlots.push_back(std::move(slot));
  }
}

}  // namespace KeldaL2
