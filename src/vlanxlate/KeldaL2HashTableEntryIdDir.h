// The slots one hash-placed VLAN translation key holds: chip module -> the entry id that module's hash
// table gave the key.
//
// Role on the road: the ingress and egress VLAN translation managers keep one directory per key, in
// collections of their own (one per kind of hash-placed entry), and use it to post the write and later the
// delete of exactly that slot on each module, to notice that the hash service moved a key, and to withdraw
// a key from every module. The managers follow these placement rules:
//   - a member exists only for a module on which the key holds a slot whose write was posted; -1 is never
//     stored;
//   - a key that moves on a module has the delete of its old slot posted before the write of the new one;
//   - a key whose placement failed on every module never gets a directory in the holder collection (a
//     fresh directory enters it with its first placed module);
//   - withdrawing a key removes the hash entry behind every member, then the directory from its holder;
//   - module removal drops that module's member from every directory without posting a delete, and
//     directories it empties stay in their holders.
//
// Invariants kept here: a lookup never creates a member and answers -1 (noEntryId) for a module without
// one; entryIdIs on a present module replaces its id and nothing else; deleting a missing module does
// nothing and answers -1; entryIdDelAll visits each member once. Nothing can watch a directory:
// entryIdNotify does nothing.
#pragma once

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class HashTableEntryIdDir : public Qit::PtrInterface {
  using Map = Qit::HashMap<KeldaCentral::ModId, KeldaCentral::EntryId>;

 public:
#define KELDAL2_HASH_TABLE_ENTRY_ID_DIR_ATTRS(A) \
  A(INDEXED, entryId, EntryId, ::KeldaCentral::ModId, ::KeldaCentral::EntryId)
  QIT_DECLARE(HashTableEntryIdDir, Qit::PtrInterface, "KeldaL2::HashTableEntryIdDir",
              KELDAL2_HASH_TABLE_ENTRY_ID_DIR_ATTRS)
#undef KELDAL2_HASH_TABLE_ENTRY_ID_DIR_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  using QitEntryId = Map::Entry;
  using EntryIdIterator = Map::Iterator;
  using EntryIdIteratorConst = Map::IteratorConst;

  HashTableEntryIdDir() = default;
  // The list constructor of the type record: an empty list only.
  static Qit::Ptr<HashTableEntryIdDir> qitConstruct(Qit::GenericIf::List const& list);

  KeldaCentral::EntryId entryId(KeldaCentral::ModId module) const {
    KeldaCentral::EntryId const* id = entryId_.findValue(module);
    return id ? *id : KeldaCentral::noEntryId;
  }
  void entryIdIs(KeldaCentral::ModId module, KeldaCentral::EntryId id) {
    if (QitEntryId* e = entryId_.find(module))
      e->valueRef() = id;
    else
      newEntryId(module, id);
  }
  Qit::Ptr<QitEntryId> newEntryId(KeldaCentral::ModId module, KeldaCentral::EntryId id) {
    return entryId_.insertNew(module, id);
  }
  KeldaCentral::EntryId entryIdDel(KeldaCentral::ModId module) {
    KeldaCentral::EntryId old = KeldaCentral::noEntryId;
    entryId_.take(module, old);
    return old;
  }
  template <class It>
  requires(std::is_same_v<It, EntryIdIterator> ||
           std::is_same_v<It, EntryIdIteratorConst>) KeldaCentral::EntryId entryIdDel(It& it) {
    return it ? entryIdDel(it.key()) : KeldaCentral::noEntryId;
  }
  void entryIdDelAll() {
    while (QitEntryId* e = entryId_.first()) entryIdDel(e->key());
  }
  void entryIdNotify(KeldaCentral::ModId) {}
  std::size_t entryIdSize() const noexcept { return entryId_.size(); }
  EntryIdIterator entryIdIterator() const { return entryId_.iterator(); }
  EntryIdIteratorConst entryIdIteratorConst() const { return entryId_.iteratorConst(); }

 private:
  Map entryId_;
};

Qit::Ptr<HashTableEntryIdDir> hashTableEntryIdDirFactory();

}  // namespace KeldaL2
