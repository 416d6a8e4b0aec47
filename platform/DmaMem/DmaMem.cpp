#include "DmaMem/DmaMem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "Qit/Trace.h"

namespace DmaMem {
namespace {

Qit::TraceHandle& th() { return Qit::TraceHandle::handle("DmaMem"); }

constexpr std::uint32_t kMagic = 0x444d4131;  // "DMA1"
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kFirstBus = 0x10000000u;
constexpr std::uint32_t kPage = 4096;
constexpr std::uint32_t kCapacity = 512;
constexpr std::size_t kNameLen = 96;
constexpr std::size_t kOwnerLen = 64;

// One registry record; the layout is the same for 32- and 64-bit processes.
struct RegistryEntry {
  char name[kNameLen];
  char owner[kOwnerLen];
  std::uint32_t busAddr;
  std::uint32_t bytes;
  std::uint32_t id;     // names the block's shared-memory object
  std::uint32_t inUse;  // 1 while the record names a block
};
static_assert(sizeof(RegistryEntry) == 176);

struct Registry {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t nextBus;  // first bus address not handed out yet
  std::uint32_t nextId;
  std::uint32_t capacity;
  std::uint32_t reserved[3];
  RegistryEntry entries[kCapacity];
};
static_assert(sizeof(Registry) == 32 + 176 * kCapacity);

struct Mapping {
  std::string name;
  std::uint32_t busAddr = 0;
  std::uint32_t bytes = 0;
  std::uint32_t id = 0;
  void* ptr = nullptr;
};

// What this process holds of one namespace.
struct Space {
  std::string dir;  // the folder holding its objects as files; empty: POSIX shared memory
  Registry* reg = nullptr;
  std::map<std::string, Mapping> byName;
  std::map<std::uint32_t, Mapping*> byBus;
  std::vector<Mapping> replaced;  // mappings of replaced blocks, still mapped until the namespace is dropped
};

// Objects of a namespace: "/kdma.<ns>.<id>" and "/kdma.<ns>.reg" in POSIX shared memory, or files of those
// names in the chosen folder.
std::string objectName(std::string const& dir, std::string const& ns, std::uint32_t id) {
  return dir + "/kdma." + ns + "." + std::to_string(id);
}
std::string registryName(std::string const& dir, std::string const& ns) {
  return dir + "/kdma." + ns + ".reg";
}

int openObject(std::string const& dir, std::string const& name, int flags) {
  if (dir.empty()) return shm_open(name.c_str(), flags, 0600);
  return ::open(name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}
void unlinkObject(std::string const& dir, std::string const& name) {
  if (dir.empty()) {
    shm_unlink(name.c_str());
  } else {
    ::unlink(name.c_str());
  }
}

bool validNamespace(std::string const& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Both live until the process ends (never destroyed), so that an exit handler may still drop a namespace.
std::string& nsRef() {
  static std::string* ns = [] {
    char const* env = std::getenv("KELDA_DMAMEM_NAMESPACE");
    std::string n = env ? env : "default";
    return new std::string(validNamespace(n) ? n : std::string("default"));
  }();
  return *ns;
}

std::string& dirRef() {
  static std::string* dir = [] {
    char const* env = std::getenv("KELDA_DMAMEM_DIR");
    return new std::string(env ? env : "");
  }();
  return *dir;
}

// By folder and namespace: the same namespace in another folder is another space.
std::map<std::pair<std::string, std::string>, std::unique_ptr<Space>>& spaces() {
  static auto* s = new std::map<std::pair<std::string, std::string>, std::unique_ptr<Space>>();
  return *s;
}

void* mapObject(std::string const& dir, std::string const& objName, std::uint32_t bytes, bool create) {
  int flags = O_RDWR | (create ? (O_CREAT | O_EXCL) : 0);
  int fd = openObject(dir, objName, flags);
  if (fd < 0 && create && errno == EEXIST) {
    // A leftover of a namespace that was never dropped: the registry no longer names it.
    unlinkObject(dir, objName);
    fd = openObject(dir, objName, flags);
  }
  if (fd < 0) return nullptr;
  bool ok = true;
  if (create) {
    ok = ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  } else {
    struct stat st;
    // Compared in 64 bits: on a 32-bit process a size of 2 GiB or more does not fit off_t, and a damaged
    // registry record must not map more than its block holds.
    ok = fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) >= bytes;
  }
  void* p = ok ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (p == MAP_FAILED) {
    if (create) unlinkObject(dir, objName);
    return nullptr;
  }
  return p;
}

Space* openSpace(std::string const& ns, bool create) {
  auto& all = spaces();
  std::string const& dir = dirRef();
  auto it = all.find({dir, ns});
  if (it != all.end()) return it->second.get();
  std::string rn = registryName(dir, ns);
  int fd = openObject(dir, rn, O_RDWR | (create ? O_CREAT : 0));
  if (fd < 0) return nullptr;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && st.st_size < static_cast<off_t>(sizeof(Registry))) {
    ok = ftruncate(fd, sizeof(Registry)) == 0;
  }
  void* p = ok ? mmap(nullptr, sizeof(Registry), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (p == MAP_FAILED) return nullptr;
  auto* reg = static_cast<Registry*>(p);
  if (reg->magic == 0) {
    reg->version = kVersion;
    reg->nextBus = kFirstBus;
    reg->nextId = 1;
    reg->capacity = kCapacity;
    reg->magic = kMagic;
  } else if (reg->magic != kMagic || reg->version != kVersion || reg->capacity != kCapacity) {
    QTRACE(th(), 0, "registry of namespace " << ns << " has an unknown layout");
    munmap(p, sizeof(Registry));
    return nullptr;
  }
  auto space = std::make_unique<Space>();
  space->dir = dir;
  space->reg = reg;
  Space* raw = space.get();
  all.emplace(std::make_pair(dir, ns), std::move(space));
  return raw;
}

RegistryEntry* findEntry(Registry* reg, char const* name) {
  for (auto& e : reg->entries) {
    if (e.inUse && std::strncmp(e.name, name, kNameLen) == 0) return &e;
  }
  return nullptr;
}

// Forgets this process's mapping of a block whose object has been replaced. The memory stays mapped, so a
// pointer handed out earlier never dangles; it no longer answers lookups.
void forgetMapping(Space* space, std::string const& name) {
  auto it = space->byName.find(name);
  if (it == space->byName.end()) return;
  space->byBus.erase(it->second.busAddr);
  space->replaced.push_back(it->second);
  space->byName.erase(it);
}

Mapping* mapEntry(Space* space, std::string const& ns, RegistryEntry const& e, bool create) {
  std::string name(e.name, strnlen(e.name, kNameLen));
  auto it = space->byName.find(name);
  if (it != space->byName.end()) {
    if (it->second.id == e.id) return &it->second;
    forgetMapping(space, name);  // another process replaced the block
  }
  void* p = mapObject(space->dir, objectName(space->dir, ns, e.id), e.bytes, create);
  if (!p) return nullptr;
  Mapping m;
  m.name = name;
  m.busAddr = e.busAddr;
  m.bytes = e.bytes;
  m.id = e.id;
  m.ptr = p;
  auto [pos, inserted] = space->byName.emplace(name, m);
  (void)inserted;
  space->byBus[e.busAddr] = &pos->second;
  return &pos->second;
}

std::uint64_t span(std::uint32_t bytes) {
  std::uint64_t rounded = (static_cast<std::uint64_t>(bytes) + kPage - 1) / kPage * kPage;
  return rounded + kPage;  // one guard page between blocks
}

}  // namespace

std::string const& currentNamespace() { return nsRef(); }

std::string const& directory() { return dirRef(); }

void directoryIs(std::string const& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  dirRef() = d;
}

bool namespaceIs(std::string const& name) {
  if (!validNamespace(name)) return false;
  nsRef() = name;
  return true;
}

void dropNamespace(std::string const& name) {
  if (!validNamespace(name)) return;
  auto& all = spaces();
  std::string const dir = dirRef();
  Space* space = openSpace(name, false);
  if (space) {
    for (auto& e : space->reg->entries) {
      if (e.inUse) unlinkObject(dir, objectName(dir, name, e.id));
    }
    for (auto& [n, m] : space->byName) munmap(m.ptr, m.bytes);
    for (auto& m : space->replaced) munmap(m.ptr, m.bytes);
    munmap(space->reg, sizeof(Registry));
    all.erase({dir, name});
  }
  unlinkObject(dir, registryName(dir, name));
}

void* busToPtr(std::uint32_t busAddr, std::uint32_t length) {
  Space* space = openSpace(nsRef(), false);
  if (!space) return nullptr;
  std::uint64_t want = length ? length : 1;
  auto inside = [&](std::uint32_t base, std::uint32_t bytes) {
    return busAddr >= base && static_cast<std::uint64_t>(busAddr - base) + want <= bytes;
  };
  auto it = space->byBus.upper_bound(busAddr);
  if (it != space->byBus.begin()) {
    Mapping* m = std::prev(it)->second;
    if (inside(m->busAddr, m->bytes)) return static_cast<char*>(m->ptr) + (busAddr - m->busAddr);
  }
  // A block that another process made and this one has not mapped yet.
  for (auto& e : space->reg->entries) {
    if (e.inUse && inside(e.busAddr, e.bytes)) {
      Mapping* m = mapEntry(space, nsRef(), e, false);
      return m ? static_cast<char*>(m->ptr) + (busAddr - m->busAddr) : nullptr;
    }
  }
  return nullptr;
}

bool blockInfo(char const* name, BlockInfo* info) {
  if (!name || !info) return false;
  Space* space = openSpace(nsRef(), false);
  if (!space) return false;
  RegistryEntry* e = findEntry(space->reg, name);
  if (!e) return false;
  info->busAddr = e->busAddr;
  info->bytes = e->bytes;
  info->owner.assign(e->owner, strnlen(e->owner, kOwnerLen));
  return true;
}

std::vector<std::string> blockNames() {
  std::vector<std::pair<std::uint32_t, std::string>> found;
  Space* space = openSpace(nsRef(), false);
  if (space) {
    for (auto const& e : space->reg->entries) {
      if (e.inUse) found.emplace_back(e.id, std::string(e.name, strnlen(e.name, kNameLen)));
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& f : found) names.push_back(std::move(f.second));
  return names;
}

}  // namespace DmaMem

std::uint32_t dmamem_alloc_func(char const* name, std::uint32_t bytes, char const* owner) {
  using namespace DmaMem;
  if (!name || !*name || std::strlen(name) >= kNameLen || bytes == 0) {
    QTRACE(th(), 0, "refused allocation of " << (name ? name : "(null)") << ", " << bytes << " bytes");
    return 0;
  }
  std::string const& ns = nsRef();
  Space* space = openSpace(ns, true);
  if (!space) return 0;
  Registry* reg = space->reg;
  RegistryEntry* e = findEntry(reg, name);
  if (e && e->bytes == bytes) {
    Mapping* m = mapEntry(space, ns, *e, false);
    return m ? e->busAddr : 0;
  }
  if (e) {
    QTRACE(th(), 1,
           "block " << name << " asked with " << bytes << " bytes instead of " << e->bytes
                    << ": replaced by a new block");
    unlinkObject(space->dir, objectName(space->dir, ns, e->id));
    forgetMapping(space, name);
    e->inUse = 0;
  } else {
    for (auto& slot : reg->entries) {
      if (!slot.inUse) {
        e = &slot;
        break;
      }
    }
    if (!e) {
      QTRACE(th(), 0, "no registry record left for " << name);
      return 0;
    }
  }
  if (static_cast<std::uint64_t>(reg->nextBus) + span(bytes) > 0xffffffffull) {
    QTRACE(th(), 0, "no bus address space left for " << name << ", " << bytes << " bytes");
    return 0;
  }
  RegistryEntry fresh{};
  std::strncpy(fresh.name, name, kNameLen - 1);
  std::strncpy(fresh.owner, owner ? owner : "", kOwnerLen - 1);
  fresh.busAddr = reg->nextBus;
  fresh.bytes = bytes;
  fresh.id = reg->nextId;
  fresh.inUse = 1;
  if (!mapEntry(space, ns, fresh, true)) {
    QTRACE(th(), 0, "could not make block " << name << ", " << bytes << " bytes: " << std::strerror(errno));
    return 0;
  }
  reg->nextId++;
  reg->nextBus = static_cast<std::uint32_t>(reg->nextBus + span(bytes));
  *e = fresh;
  return fresh.busAddr;
}

void* dmamem_map(char const* name, int shared, int offset, int flags) {
  using namespace DmaMem;
  (void)shared;
  (void)offset;
  (void)flags;
  if (!name) return nullptr;
  Space* space = openSpace(nsRef(), false);
  if (!space) return nullptr;
  RegistryEntry* e = findEntry(space->reg, name);
  if (!e) return nullptr;
  Mapping* m = mapEntry(space, nsRef(), *e, false);
  return m ? m->ptr : nullptr;
}
