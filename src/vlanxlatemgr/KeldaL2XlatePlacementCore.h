// The placement core of the ingress and egress VLAN translation managers: the per-module hash tables, the
// placement of a key whose parameter record is stored, the withdrawal of an entry-id record's placements,
// and the status handler's road for one key of one kind (the post of a move, of a key leaving, of a new
// slot, and the resource-full log).
//
// `M` is the manager. It keeps per module `hashTable`, `hashEntryConfig`, `hashEntryStatus` and its status
// reactor (`hashModuleStatusIs`), and offers `handleHashModuleStatus(key)`. What the core does not know (the
// kinds of entry, their records and entry-id records, their posts and texts, the replays of a new module)
// each manager keeps; where the two managers' traces and checks differ, `Texts` carries its own.
#pragma once

#include <utility>
#include <vector>

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/MultiHash.h"
#include "Qit/Assert.h"
#include "Qit/LogHandle.h"
#include "Qit/Ptr.h"
#include "Qit/Trace.h"
#include "vlanxlate/KeldaL2HashTableEntryIdDir.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"

namespace KeldaL2::xlatePlacement {

// A manager's own texts in the core, and its one difference of behaviour.
struct Texts {
  char const* statusPresent;  // assertion: the module of a placed key has a status
  char const* configLacks;    // assertion: a key not in the status is not configured either
  char const* configHolds;    // assertion: a withdrawn placement's key is configured
  char const* withdrawn;      // level-2 trace per withdrawn slot (null: none)
  char const* deleted;        // level-3 trace of an old slot cleared
  char const* inserted;       // level-3 trace of a new slot written
  char const* removed;        // level-8 trace of a key's record removed (null: none)
  // A key leaving clears its recorded slot only while no other key of the module holds that slot.
  bool ownSlotOnly;
};

// Why a slot is cleared or written, for a kind that keeps a reference per placed key.
enum class PostReason { moved, released, taken };

// The modules with a hash table, taken before a pass whose handlers may change the collection.
template <class M>
std::vector<KeldaCentral::ModId> tableModules(M const& mgr) {
  std::vector<KeldaCentral::ModId> out;
  for (auto it = mgr.hashTableIteratorConst(); it; ++it) out.push_back(it.key());
  return out;
}

// Makes module m's empty hash table on its own configuration and status, and the status's reactor.
template <class M>
void addModuleTable(M& mgr, KeldaCentral::ModId m) {
  Qit::Ptr<KeldaCentral::HashEntryConfig> const config = KeldaCentral::hashEntryConfigFactory();
  Qit::Ptr<KeldaCentral::HashEntryStatus> const status = KeldaCentral::hashEntryStatusFactory();
  Qit::Ptr<KeldaCentral::MultiHashTable> const table =
      KeldaCentral::multiHashTableFactory(2, 2048, 4, config, status);
  table->hashSelectIs(0, 2);
  table->hashSelectIs(1, 1);
  table->modIdIs(m);
  mgr.hashTableIs(m, table);
  mgr.hashEntryConfigIs(m, config);
  mgr.hashEntryStatusIs(m, status);
  mgr.hashModuleStatusIs(m, status);
}

// Drops module m's hash table, configuration, status and reactor.
template <class M>
void dropModuleTable(M& mgr, KeldaCentral::ModId m) {
  mgr.hashTableDel(m);
  mgr.hashEntryConfigDel(m);
  mgr.hashEntryStatusDel(m);
  mgr.hashModuleStatusIs(m, Qit::Ptr<KeldaCentral::HashEntryStatus>());
}

// Asks module m's table for a key whose parameter record is already stored: the status handler runs at once
// for a key the status holds (a rewrite), else inside configIs. False when m had no room. A null
// `configLacks` skips the check of the configuration.
template <class M>
bool place(M& mgr, KeldaCentral::ModId m, KeldaCentral::HashEntryKey const& key, Texts const& t,
           char const* configLacks) {
  Qit::Ptr<KeldaCentral::HashEntryStatus> const status = mgr.hashEntryStatus(m);
  QIT_ASSERT_TEXT(status, t.statusPresent);
  if (status->statusHas(key)) {
    mgr.handleHashModuleStatus(key);
  } else {
    Qit::Ptr<KeldaCentral::HashEntryConfig> const config = mgr.hashEntryConfig(m);
    if (configLacks != nullptr)
      QIT_ASSERT_TEXT(config && !config->configIteratorConst().isMemberOf(key), configLacks);
    config->configIs(key, true);
  }
  return status->status(key) != KeldaCentral::noEntryId;
}

// Withdraws every placement of one entry-id record from its modules' configurations (the record stays; the
// status handler clears each slot).
template <class M>
void withdrawPlacements(M& mgr, Qit::Ptr<HashTableEntryIdDir> const& record, Texts const& t) {
  std::vector<std::pair<KeldaCentral::ModId, KeldaCentral::EntryId>> held;
  if (record) {
    for (auto it = record->entryIdIteratorConst(); it; ++it) held.emplace_back(it.key(), it.value());
  }
  for (auto const& [module, id] : held) {
    Qit::Ptr<KeldaCentral::MultiHashTable> const table = mgr.hashTable(module);
    if (!table || id == KeldaCentral::noEntryId) continue;
    KeldaCentral::HashEntryKey const key = table->hashTableEntry(id);
    Qit::Ptr<KeldaCentral::HashEntryConfig> const config = mgr.hashEntryConfig(module);
    QIT_ASSERT_TEXT(config && config->configIteratorConst().isMemberOf(key), t.configHolds);
    if (t.withdrawn != nullptr)
      QTRACE(VlanXlate::_defaultTraceHandle(), 2, t.withdrawn << id << " modid: " << module.value());
    config->configDel(key);
  }
}

// One kind of entry in the status handler (see handleHashModuleStatus below), made of its lambdas.
template <class Dir, class DirIs, class Post, class ParamDel, class FullText>
struct Kind {
  Dir dir;
  DirIs dirIs;
  Post post;
  ParamDel paramDel;
  FullText fullText;
};

template <class Dir, class DirIs, class Post, class ParamDel, class FullText>
Kind<Dir, DirIs, Post, ParamDel, FullText> kind(Dir dir, DirIs dirIs, Post post, ParamDel paramDel,
                                                FullText fullText) {
  return {dir, dirIs, post, paramDel, fullText};
}

// The status handler's road for key k of one kind (named as the managers' handler it runs in). `kind` gives
// the kind's entry-id record (`dir()`, `dirIs(record)`), the post of its stored parameter record at a slot
// (`post(id, deletion, reason)`), the removal of that record (`paramDel()`) and the text of a full table
// (`fullText()`).
//
// A key that holds a slot and is given another (or none) has the old slot cleared first; a key that left
// the status has its slot cleared and its record removed; a key the table has no room for is logged and
// taken out of the configuration; a key given a slot is posted there and the slot recorded.
template <class M, class Kind>
void handleHashModuleStatus(M& mgr, KeldaCentral::HashEntryKey const& k, Kind const& kind, Texts const& t) {
  KeldaCentral::ModId const m = k.modId();
  Qit::Ptr<KeldaCentral::HashEntryStatus> const status = mgr.hashEntryStatus(m);
  bool const present = status && status->statusHas(k);
  KeldaCentral::EntryId const now =
      present ? KeldaCentral::EntryId(status->status(k)) : KeldaCentral::noEntryId;
  Qit::Ptr<HashTableEntryIdDir> const stored = kind.dir();
  Qit::Ptr<HashTableEntryIdDir> const record = stored ? stored : hashTableEntryIdDirFactory();
  KeldaCentral::EntryId const old = record->entryId(m);
  bool const holding = old != KeldaCentral::noEntryId;
  if (holding && present && old != now) {
    kind.post(old, true, now == KeldaCentral::noEntryId ? PostReason::released : PostReason::moved);
    record->entryIdDel(m);
    QTRACE(VlanXlate::_defaultTraceHandle(), 3, t.deleted << old);
  }
  if (!present) {
    Qit::Ptr<HashTableEntryIdDir> const again = kind.dir();
    KeldaCentral::EntryId const id = again ? again->entryId(m) : KeldaCentral::noEntryId;
    bool ours = true;
    if (t.ownSlotOnly) {
      Qit::Ptr<KeldaCentral::MultiHashTable> const table = mgr.hashTable(m);
      ours = !table || table->hashTableEntry(id) == KeldaCentral::HashEntryKey();
    }
    if (id != KeldaCentral::noEntryId && ours) {
      kind.post(id, true, PostReason::released);
      again->entryIdDel(m);
    }
    kind.paramDel();
    if (t.removed != nullptr) QTRACE(VlanXlate::_defaultTraceHandle(), 8, t.removed);
    return;
  }
  if (now == KeldaCentral::noEntryId) {
    Qit::log(vlanXlateResourceFullLog(), kind.fullText());
    mgr.hashEntryConfig(m)->configDel(k);
    return;
  }
  kind.post(now, false, holding ? PostReason::moved : PostReason::taken);
  record->entryIdIs(m, now);
  kind.dirIs(record);
  QTRACE(VlanXlate::_defaultTraceHandle(), 3, t.inserted << now);
}

}  // namespace KeldaL2::xlatePlacement
