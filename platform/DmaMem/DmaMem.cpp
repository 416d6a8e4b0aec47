#include "DmaMem/DmaMem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Qit/LargeMapping.h"
#include "Qit/LogHandle.h"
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
  int fd = -1;  // the registry object, kept open for its lock
  std::map<std::string, Mapping> byName;
  std::map<std::uint32_t, Mapping*> byBus;
  std::vector<Mapping> replaced;  // mappings of replaced blocks, still mapped until the namespace is dropped
  // The size the registry object had when this process opened it, when that was short of a registry but not
  // empty: it was cut, and the records it lost cannot be told from free ones. Cleared once started cold.
  std::optional<std::uint64_t> cutTo;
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

// Why an existing block's object could not be mapped: missing, or shorter than its record says (damage
// between two processes); empty for any other failure.
struct MapFailure {
  std::string damage;
};

void* mapObject(std::string const& dir, std::string const& objName, std::uint32_t bytes, bool create,
                MapFailure* failure = nullptr) {
  int flags = O_RDWR | (create ? (O_CREAT | O_EXCL) : 0);
  int fd = openObject(dir, objName, flags);
  if (fd < 0 && !create && errno == ENOENT && failure) failure->damage = "its object is missing";
  if (fd < 0 && create && errno == EEXIST) {
    // A leftover of a namespace that was never dropped. The registry was checked under its lock before
    // this allocation: every id it names lies below nextId, the id of the new block, so no record names
    // this object and removing it destroys nothing a process can still find.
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
    bool const known = fstat(fd, &st) == 0 && st.st_size >= 0;
    ok = known && static_cast<std::uint64_t>(st.st_size) >= bytes;
    if (known && !ok && failure)
      failure->damage =
          "its object holds " + std::to_string(st.st_size) + " of its " + std::to_string(bytes) + " bytes";
  }
  void* p = ok ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (p == MAP_FAILED) {
    if (create) unlinkObject(dir, objName);
    return nullptr;
  }
  // A block of 2 MiB or more asks for huge pages first, so that the pages made present are 2 MiB folios of
  // the object where the system keeps such (a folder on a file system with large folios): a block reached
  // at random, as a chip's hashed table is, then costs one translation per 2 MiB instead of per 4 KiB.
  // The bytes, the object and what other processes map are the same; a system that refuses keeps 4 KiB.
  // DMA memory is then resident from its allocation on: its pages are made present and writable now, so
  // that no later first write to a page of it stops for the system (no change to its bytes). A system that
  // cannot do it leaves the pages to come in on first use, as before.
  Qit::makeResidentLarge(p, bytes);
  return p;
}

Qit::LogHandle DMAMEM_REGISTRY_DAMAGED("DMAMEM_REGISTRY_DAMAGED", Qit::logError,
                                       "The DMA memory registry of namespace %s is damaged (%s)",
                                       "The registry is missing, cut short or contradicts itself, so no "
                                       "block it names can be trusted: the namespace starts cold, its "
                                       "blocks are removed and made again, zero-filled, when next asked for.",
                                       Qit::NoActionRequired, 0.0, 1.0, 0);

Qit::LogHandle DMAMEM_BLOCK_DAMAGED(
    "DMAMEM_BLOCK_DAMAGED", Qit::logError, "The DMA memory block %s of namespace %s is damaged (%s)",
    "The block's memory was removed or cut short since it was made: it has been made again, zero-filled, "
    "at the size and bus address its record names, so its owner starts it afresh.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

// The registry's lock, across processes: an exclusive flock on the registry object, held around every
// look at the records and every change of them. One process takes it once at a time (no nesting).
class RegistryLock {
 public:
  explicit RegistryLock(int fd) : fd_(fd) {
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        QTRACE(th(), 0, "registry lock failed: " << std::strerror(errno));
        fd_ = -1;
      }
    }
  }
  ~RegistryLock() {
    if (fd_ >= 0) flock(fd_, LOCK_UN);
  }
  RegistryLock(RegistryLock const&) = delete;
  RegistryLock& operator=(RegistryLock const&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::uint64_t span(std::uint32_t bytes) {
  std::uint64_t rounded = (static_cast<std::uint64_t>(bytes) + kPage - 1) / kPage * kPage;
  return rounded + kPage;  // one guard page between blocks
}

// Why the registry contradicts itself, or empty when it does not: every record in use has a terminated,
// unique name, a block of bytes whose bus range is page-aligned, inside [first bus, nextBus) and apart from
// every other, and an id below nextId that no other record has.
std::string damage(Registry const& reg) {
  if (reg.capacity != kCapacity) return "capacity " + std::to_string(reg.capacity);
  if (reg.nextBus < kFirstBus || reg.nextBus % kPage != 0)
    return "next bus address " + std::to_string(reg.nextBus);
  if (reg.nextId == 0) return "next id 0";
  std::vector<RegistryEntry const*> used;
  for (auto const& e : reg.entries) {
    if (e.inUse == 0) continue;
    std::string const which = "record " + std::to_string(&e - reg.entries) + ": ";
    if (e.inUse != 1) return which + "in-use mark " + std::to_string(e.inUse);
    if (strnlen(e.name, kNameLen) == kNameLen || e.name[0] == '\0') return which + "bad name";
    if (strnlen(e.owner, kOwnerLen) == kOwnerLen) return which + "bad owner";
    if (e.bytes == 0 || e.busAddr < kFirstBus || e.busAddr % kPage != 0 ||
        e.busAddr + span(e.bytes) > reg.nextBus)
      return which + "bus range outside what was handed out";
    if (e.id == 0 || e.id >= reg.nextId)
      return which + "id " + std::to_string(e.id) + " not below the next id " + std::to_string(reg.nextId);
    used.push_back(&e);
  }
  std::sort(used.begin(), used.end(), [](auto* x, auto* y) { return x->busAddr < y->busAddr; });
  for (std::size_t i = 1; i < used.size(); ++i)
    if (used[i - 1]->busAddr + span(used[i - 1]->bytes) > used[i]->busAddr)
      return "two records share bus addresses";
  std::sort(used.begin(), used.end(), [](auto* x, auto* y) { return x->id < y->id; });
  for (std::size_t i = 1; i < used.size(); ++i)
    if (used[i - 1]->id == used[i]->id) return "two records share id " + std::to_string(used[i]->id);
  std::sort(used.begin(), used.end(),
            [](auto* x, auto* y) { return std::strncmp(x->name, y->name, kNameLen) < 0; });
  for (std::size_t i = 1; i < used.size(); ++i)
    if (std::strncmp(used[i - 1]->name, used[i]->name, kNameLen) == 0) return "two records share a name";
  return {};
}

void forgetAllMappings(Space* space);

// The block objects of a namespace in the system, named by the registry or not (a damaged registry may have
// lost the names of some): the objects "kdma.<ns>.<id>" of the system's shared memory (or of the folder).
std::vector<std::string> blockObjects(std::string const& dir, std::string const& ns) {
  std::string const prefix = "kdma." + ns + ".";
  std::vector<std::string> out;
  std::error_code ec;
  for (auto const& f : std::filesystem::directory_iterator(dir.empty() ? "/dev/shm" : dir, ec)) {
    std::string const file = f.path().filename().string();
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(file.begin() + static_cast<std::ptrdiff_t>(prefix.size()), file.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;  // the registry, or an object of a namespace whose name continues with '.'
    out.push_back((dir.empty() ? "/" : dir + "/") + file);
  }
  return out;
}

// Removes every block object of a namespace from the system.
void removeBlockObjects(std::string const& dir, std::string const& ns) {
  for (std::string const& object : blockObjects(dir, ns)) unlinkObject(dir, object);
}

// Starts a damaged namespace cold (under the lock): every block object of the namespace is removed, every
// record is cleared, and ids and bus addresses go on past everything the damaged registry handed out where
// there is room, so nothing a process still maps is handed out again.
void coldStart(std::string const& ns, Space* space, std::string const& why) {
  Registry* reg = space->reg;
  QTRACE(th(), 0, "registry of namespace " << ns << " is damaged (" << why << "): cold start");
  Qit::log(DMAMEM_REGISTRY_DAMAGED, ns, why);
  std::uint64_t nextId = reg->nextId;
  std::uint64_t nextBus = reg->nextBus;
  removeBlockObjects(space->dir, ns);
  for (auto const& e : reg->entries) {
    if (e.inUse == 0) continue;
    nextId = std::max<std::uint64_t>(nextId, std::uint64_t(e.id) + 1);
    nextBus = std::max<std::uint64_t>(nextBus, e.busAddr + span(e.bytes));
  }
  nextBus = (nextBus + kPage - 1) / kPage * kPage;
  if (nextBus < kFirstBus || nextBus > 0xc0000000ull) nextBus = kFirstBus;
  if (nextId == 0 || nextId > 0xffff0000ull) nextId = 1;
  std::memset(static_cast<void*>(reg), 0, sizeof(Registry));
  reg->version = kVersion;
  reg->nextBus = static_cast<std::uint32_t>(nextBus);
  reg->nextId = static_cast<std::uint32_t>(nextId);
  reg->capacity = kCapacity;
  reg->magic = kMagic;
  forgetAllMappings(space);
}

bool allZero(void const* p, std::size_t n) {
  auto const* b = static_cast<unsigned char const*>(p);
  return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

// This process's view of a namespace, without taking the lock: the registry object opened (made with
// `create`) and mapped.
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
  std::optional<std::uint64_t> cutTo;
  if (ok && st.st_size < static_cast<off_t>(sizeof(Registry))) {
    // Growing only ever adds zeros, so two processes doing it at once agree. A registry is made in one step
    // from nothing to its whole size, so one of any size between was cut.
    if (st.st_size > 0) cutTo = static_cast<std::uint64_t>(st.st_size);
    ok = create && ftruncate(fd, sizeof(Registry)) == 0;
  }
  void* p = ok ? mmap(nullptr, sizeof(Registry), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (p == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto space = std::make_unique<Space>();
  space->dir = dir;
  space->reg = static_cast<Registry*>(p);
  space->fd = fd;
  space->cutTo = cutTo;
  Space* raw = space.get();
  all.emplace(std::make_pair(dir, ns), std::move(space));
  return raw;
}

// Spaces of namespaces that another process dropped while this one mapped them: their memory stays
// mapped for pointers handed out before.
std::vector<std::unique_ptr<Space>>& droppedSpaces() {
  static auto* d = new std::vector<std::unique_ptr<Space>>();
  return *d;
}

// A namespace's view with its registry locked, made sound first: a new registry is set up, one that
// another process dropped is opened again, and a damaged one (also one of an unknown magic word or version)
// is started cold.
class LockedSpace {
 public:
  LockedSpace(std::string const& ns, bool create) {
    for (int attempt = 0; attempt < 2 && space_ == nullptr; ++attempt) {
      Space* space = openSpace(ns, create);
      if (space == nullptr) return;
      lock_.emplace(space->fd);
      if (!lock_->held()) return;
      struct stat st;
      if (fstat(space->fd, &st) == 0 && st.st_nlink == 0) {
        // Dropped by another process: this view names nothing any more.
        lock_.reset();
        auto& all = spaces();
        auto it = all.find({space->dir, ns});
        droppedSpaces().push_back(std::move(it->second));
        all.erase(it);
        continue;
      }
      Registry* reg = space->reg;
      if (space->cutTo) {
        std::uint64_t const cut = *space->cutTo;
        space->cutTo.reset();
        // What is left of the header may still name the ids and bus addresses handed out: kept where sound.
        if (reg->magic != kMagic || reg->version != kVersion || reg->capacity != kCapacity) {
          std::uint32_t const nextId = reg->nextId, nextBus = reg->nextBus;
          std::memset(static_cast<void*>(reg), 0, sizeof(Registry));
          reg->nextId = nextId;
          reg->nextBus = nextBus;
        }
        coldStart(ns, space,
                  "cut to " + std::to_string(cut) + " of its " + std::to_string(sizeof(Registry)) + " bytes");
      } else if (reg->magic == 0 && allZero(reg, sizeof(Registry))) {
        reg->version = kVersion;
        reg->nextBus = kFirstBus;
        reg->nextId = 1;
        reg->capacity = kCapacity;
        reg->magic = kMagic;
        // A namespace's registry goes only after all of its blocks (dropNamespace), so blocks found without
        // one mean the registry itself was removed: what they held can no longer be found, and saying so
        // tells a warm start that found nothing from one whose state was lost.
        if (std::size_t const left = blockObjects(space->dir, ns).size(); left > 0)
          coldStart(ns, space, "missing, while " + std::to_string(left) + " of its block objects are left");
      } else if (reg->magic != 0 && (reg->magic != kMagic || reg->version != kVersion)) {
        // Only this layout was ever written here, so another magic word or version is damage: taken as no
        // registry, a later allocation would find none of its blocks and the owner could not tell a lost
        // state from a first start.
        char text[64];
        std::snprintf(text, sizeof text, "unknown magic word 0x%08x, version %u", reg->magic, reg->version);
        coldStart(ns, space, text);
      } else {
        std::string const why = reg->magic == 0 ? std::string("no header but records") : damage(*reg);
        if (!why.empty()) coldStart(ns, space, why);
      }
      space_ = space;
    }
  }
  explicit operator bool() const { return space_ != nullptr; }
  Space* operator->() const { return space_; }
  Space* get() const { return space_; }

 private:
  std::optional<RegistryLock> lock_;
  Space* space_ = nullptr;
};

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
  std::string const objName = objectName(space->dir, ns, e.id);
  MapFailure failure;
  void* p = mapObject(space->dir, objName, e.bytes, create, &failure);
  if (!p && !failure.damage.empty()) {
    // The record stands (its name, size and bus address are sound): only its memory went. Made again in
    // its place, zero-filled, so that the owner finds a block that holds nothing rather than none at all.
    QTRACE(th(), 0, "block " << name << " of namespace " << ns << ": " << failure.damage << "; made again");
    Qit::log(DMAMEM_BLOCK_DAMAGED, name, ns, failure.damage);
    unlinkObject(space->dir, objName);
    p = mapObject(space->dir, objName, e.bytes, true);
  }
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

void forgetAllMappings(Space* space) {
  for (auto& [name, m] : space->byName) space->replaced.push_back(m);
  space->byName.clear();
  space->byBus.clear();
}

// The namespaces this process holds the claim of, by folder and namespace: the open lock object of each.
std::map<std::pair<std::string, std::string>, int>& claims() {
  static auto* c = new std::map<std::pair<std::string, std::string>, int>();
  return *c;
}

std::string lockName(std::string const& dir, std::string const& ns) { return dir + "/kdma." + ns + ".lock"; }

std::string placeText(std::string const& dir, std::string const& ns) {
  return "DMA namespace " + ns + (dir.empty() ? std::string() : " in " + dir);
}

}  // namespace

bool claimNamespace(std::string* why) {
  std::string const& ns = nsRef();
  std::string const& dir = dirRef();
  if (claims().count({dir, ns})) return true;
  std::string const name = lockName(dir, ns);
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = openObject(dir, name, O_RDWR | O_CREAT);
    if (fd < 0) {
      if (why) *why = placeText(dir, ns) + ": its lock cannot be opened: " + std::strerror(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int const err = errno;
      char text[24] = {};
      ssize_t const n = pread(fd, text, sizeof text - 1, 0);
      long const holder = n > 0 ? std::strtol(text, nullptr, 10) : 0;
      close(fd);
      if (why) {
        *why = placeText(dir, ns) + (err == EWOULDBLOCK
                                         ? " is in use by another process" +
                                               (holder > 0 ? " (process " + std::to_string(holder) + ")" : "")
                                         : ": its lock cannot be taken: " + std::string(std::strerror(err)));
      }
      return false;
    }
    // A holder that released it may have removed the object just before: the lock must be on the object
    // that the name still finds, or another process could take a second one.
    struct stat held, named;
    int const namedFd = openObject(dir, name, O_RDONLY);
    bool const same = namedFd >= 0 && fstat(fd, &held) == 0 && fstat(namedFd, &named) == 0 &&
                      held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    if (namedFd >= 0) close(namedFd);
    if (!same) {
      close(fd);
      continue;
    }
    std::string const pid = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
      QTRACE(th(), 0,
             "the lock of namespace " << ns << " does not name its holder: " << std::strerror(errno));
    claims()[{dir, ns}] = fd;
    return true;
  }
  if (why) *why = placeText(dir, ns) + ": its lock keeps changing hands";
  return false;
}

bool namespaceClaimed() { return claims().count({dirRef(), nsRef()}) != 0; }

void releaseNamespace() {
  auto it = claims().find({dirRef(), nsRef()});
  if (it == claims().end()) return;
  // Removed while still held, so that a process that opens it next makes a new one and takes that.
  unlinkObject(it->first.first, lockName(it->first.first, it->first.second));
  close(it->second);
  claims().erase(it);
}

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
  std::string const dir = dirRef();
  {
    // Under the lock, so that a process waiting for it finds the registry gone rather than adding to it.
    LockedSpace space(name, false);
    if (space) {
      for (auto& e : space->reg->entries) {
        if (e.inUse) unlinkObject(dir, objectName(dir, name, e.id));
      }
    }
    removeBlockObjects(dir, name);  // also leftovers no record names
    unlinkObject(dir, registryName(dir, name));
  }
  auto& all = spaces();
  auto it = all.find({dir, name});
  if (it == all.end()) return;
  Space* space = it->second.get();
  for (auto& [n, m] : space->byName) munmap(m.ptr, m.bytes);
  for (auto& m : space->replaced) munmap(m.ptr, m.bytes);
  munmap(space->reg, sizeof(Registry));
  close(space->fd);
  all.erase(it);
}

void* busToPtr(std::uint32_t busAddr, std::uint32_t length) {
  std::uint64_t want = length ? length : 1;
  auto inside = [&](std::uint32_t base, std::uint32_t bytes) {
    return busAddr >= base && static_cast<std::uint64_t>(busAddr - base) + want <= bytes;
  };
  // This process's own mappings first: no registry look, no lock.
  if (Space* space = openSpace(nsRef(), false)) {
    auto it = space->byBus.upper_bound(busAddr);
    if (it != space->byBus.begin()) {
      Mapping* m = std::prev(it)->second;
      if (inside(m->busAddr, m->bytes)) return static_cast<char*>(m->ptr) + (busAddr - m->busAddr);
    }
  }
  // A block that another process made and this one has not mapped yet.
  LockedSpace space(nsRef(), false);
  if (!space) return nullptr;
  for (auto& e : space->reg->entries) {
    if (e.inUse && inside(e.busAddr, e.bytes)) {
      Mapping* m = mapEntry(space.get(), nsRef(), e, false);
      return m ? static_cast<char*>(m->ptr) + (busAddr - m->busAddr) : nullptr;
    }
  }
  return nullptr;
}

bool blockInfo(char const* name, BlockInfo* info) {
  if (!name || !info) return false;
  LockedSpace space(nsRef(), false);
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
  {
    LockedSpace space(nsRef(), false);
    if (space) {
      for (auto const& e : space->reg->entries) {
        if (e.inUse) found.emplace_back(e.id, std::string(e.name, strnlen(e.name, kNameLen)));
      }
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
  LockedSpace locked(ns, true);
  if (!locked) return 0;
  Space* space = locked.get();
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
  // A next id at the top would wrap to 0, which the next look takes for damage and starts the namespace
  // cold under every mapping handed out: refused like a bus range that is used up.
  if (reg->nextId == 0xffffffffu) {
    QTRACE(th(), 0, "no block id left for " << name);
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
  LockedSpace space(nsRef(), false);
  if (!space) return nullptr;
  RegistryEntry* e = findEntry(space->reg, name);
  if (!e) return nullptr;
  Mapping* m = mapEntry(space.get(), nsRef(), *e, false);
  return m ? m->ptr : nullptr;
}
