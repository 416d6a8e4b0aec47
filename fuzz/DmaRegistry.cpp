// Arbitrary bytes in the DMA memory registry a process finds at start: a first process left a namespace of
// four blocks in a folder; each input is a copy of that folder whose registry (and perhaps a block object)
// the input has changed, cut short or removed, and a new view of it (this process's view of another folder
// is a new process's) finds, maps, writes and makes blocks there. Whatever the registry holds, every block
// handed out is mapped whole, a bus address leads back to its block, and no two names share bytes or bus
// addresses. A failing input replays by running the program on it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DmaMem/DmaMem.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Made {
  char const* name;
  std::uint32_t bytes;
};
// Sizes around the page: under one, exactly one, one byte over, several.
Made const kBlocks[] = {
    {"KeldaL2-HwMacTblShadow", 8468}, {"KeldaL2mcHwShadow0", 4096}, {"small", 100}, {"wide", 3 * 4096 + 1}};

std::string* first = nullptr;  // the folder the first process left
std::string* copy = nullptr;   // the folder each input damages
std::string const kNs = "fuzz-registry";

std::string makeFolder(std::string const& parent, char const* what) {
  std::string path = parent + "/" + what + "-XXXXXX";
  check(mkdtemp(path.data()) != nullptr);
  return path;
}

void removeFolders() {
  std::error_code ec;
  if (first) std::filesystem::remove_all(*first, ec);
  if (copy) std::filesystem::remove_all(*copy, ec);
}

// Writes what the input says over the copy's registry: the first byte chooses the damage, the rest is
// patches of (3 bytes of offset, 1 byte of length, that many bytes).
void damage(std::uint8_t const* data, std::size_t size) {
  std::string const reg = *copy + "/kdma." + kNs + ".reg";
  if (size == 0) return;
  std::uint8_t const how = data[0];
  ++data;
  --size;
  int fd = ::open(reg.c_str(), O_RDWR);
  check(fd >= 0);
  off_t const regBytes = lseek(fd, 0, SEEK_END);
  while (size >= 4) {
    std::uint32_t const at =
        (std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16) %
        static_cast<std::uint32_t>(regBytes);
    std::size_t const n = std::min<std::size_t>({std::size_t(data[3] % 32) + 1, size - 4});
    check(pwrite(fd, data + 4, n, at) == static_cast<ssize_t>(n));
    data += 4 + n;
    size -= 4 + n;
  }
  switch (how % 8) {
    case 5:  // cut to a length the input chose
      check(ftruncate(fd, static_cast<off_t>(how) * 331 % regBytes) == 0);
      break;
    case 6:  // removed, its blocks left
      check(unlink(reg.c_str()) == 0);
      break;
    case 7: {  // a block object cut short or removed beside the patched registry
      std::string const object = *copy + "/kdma." + kNs + "." + std::to_string(1 + (how >> 3) % 4);
      if (how & 0x80)
        unlink(object.c_str());
      else
        truncate(object.c_str(), (how >> 3) * 97);
      break;
    }
    default:
      break;
  }
  close(fd);
}

struct Held {
  std::string name;
  std::uint32_t bus;
  std::uint32_t bytes;
  std::uint8_t* ptr;
};

// Checks a block handed out: mapped whole (written end to end), found again from its bus address.
void use(std::vector<Held>& held, std::string const& name, std::uint32_t bus, std::uint32_t bytes) {
  auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
  check(p != nullptr);
  std::memset(p, 0x5a, bytes);
  check(DmaMem::busToPtr(bus, bytes) == p);
  check(DmaMem::busToPtr(bus + bytes - 1, 1) == p + bytes - 1);
  held.push_back({name, bus, bytes, p});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("BLINKLOG_DISABLE", "1", 1);
  char const* env = std::getenv("KELDA_DMAMEM_DIR");
  std::string const parent = env && *env ? env : "/tmp";
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  first = new std::string(makeFolder(parent, "registry-first"));
  copy = new std::string(makeFolder(parent, "registry-copy"));
  std::atexit(removeFolders);
  DmaMem::directoryIs(*first);
  check(DmaMem::namespaceIs(kNs));
  for (Made const& m : kBlocks) {
    check(dmamem_alloc_func(m.name, m.bytes, "first process") != 0);
    std::memset(dmamem_map(m.name, 1, 0, 0), 0xa5, m.bytes);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::error_code ec;
  for (auto const& f : std::filesystem::directory_iterator(*first))
    std::filesystem::copy_file(f.path(), *copy / f.path().filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
  damage(data, size);
  DmaMem::directoryIs(*copy);

  std::vector<Held> held;
  for (std::string const& name : DmaMem::blockNames()) {
    DmaMem::BlockInfo info;
    if (!DmaMem::blockInfo(name.c_str(), &info)) continue;
    check(info.bytes > 0);
    // A record may claim up to the whole bus range; only blocks of a plausible size are written end to end.
    if (info.bytes > (1u << 20)) continue;
    if (dmamem_map(name.c_str(), 1, 0, 0) != nullptr) use(held, name, info.busAddr, info.bytes);
  }
  // The owners ask for their blocks again, some at another size, and a new one is made.
  for (Made const& m : kBlocks) {
    std::uint32_t const bytes = size > 1 && (data[1] & 1) ? m.bytes + 4096 : m.bytes;
    std::uint32_t const bus = dmamem_alloc_func(m.name, bytes, "second process");
    if (bus != 0) use(held, m.name, bus, bytes);
  }
  if (std::uint32_t const bus = dmamem_alloc_func("new", 5000, "second process"); bus != 0)
    use(held, "new", bus, 5000);

  // Latest mapping of each name: a block asked for at another size was replaced.
  std::vector<Held> latest;
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    if (std::none_of(latest.begin(), latest.end(), [&](Held const& h) { return h.name == it->name; }))
      latest.push_back(*it);
  // No two names share bytes (each holds its own mark after all are written) or bus addresses.
  for (std::size_t i = 0; i < latest.size(); ++i) std::memset(latest[i].ptr, int(i + 1), latest[i].bytes);
  for (std::size_t i = 0; i < latest.size(); ++i) {
    Held const& a = latest[i];
    check(a.ptr[0] == i + 1 && a.ptr[a.bytes - 1] == i + 1);
    for (std::size_t j = i + 1; j < latest.size(); ++j) {
      Held const& b = latest[j];
      check(std::uint64_t(a.bus) + a.bytes <= b.bus || std::uint64_t(b.bus) + b.bytes <= a.bus);
    }
  }
  DmaMem::dropNamespace(kNs);
  DmaMem::directoryIs(*first);
  return 0;
}
