#include "mac/shadow/KeldaL2MacEntryDb.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  return handle;
}

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::MacEntryDb, "KeldaL2::MacEntryDb")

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
  ++changes_;
  lastFiled_ = nullptr;
  for (auto& v : vlanMacDb_) v = nullptr;
  vlanCount_ = 0;
}

void MacEntryDb::portMacDbDelAll() {
  ++changes_;
  lastFiled_ = nullptr;
  lastFound_ = nullptr;
  portMacDb_.clear();
}

template <class T>
void MacEntryDb::spareIs(std::vector<Qit::Ptr<T>>& list, Qit::Ptr<T>&& node) {
  // One reference, `node`'s own: no walker or caller still reads it, so it may come back under another
  // interface or VLAN.
  if (node && node->references() == 1 && list.size() < maxSpares) list.push_back(std::move(node));
  node = nullptr;
}

Qit::Ptr<VlanMacDb> MacEntryDb::newVlanMacDb(Bridging::VlanId vlanId) {
  if (spares_.vlans.empty()) return new VlanMacDb(vlanId);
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
    it->second = new PortMacDb(intfId);
  } else {
    it->second = std::move(spares_.ports.back());
    spares_.ports.pop_back();
    it->second->intfId_ = intfId;
  }
  return it->second;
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
  if (!portVlanNode) {
    if (spares_.portVlans.empty()) {
      portVlanNode = new PortVlanMacDb(*intf, vlanId, portNode);
    } else {
      portVlanNode = std::move(spares_.portVlans.back());
      spares_.portVlans.pop_back();
      portVlanNode->intfId_ = *intf;
      portVlanNode->vlanId_ = vlanId;
      portVlanNode->port_ = portNode;
    }
  }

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
    // A spare holds no interface node: the port node can be kept too once it empties.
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
