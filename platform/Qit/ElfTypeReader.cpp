#include "Qit/ElfTypeReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>

#include "Qit/Exception.h"

namespace Qit {

namespace {

// Where the reader's bytes come from: an image in memory, or a file read range by range.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // The `n` bytes at `off`, which lie within size(); they stay valid as long as the source.
  virtual unsigned char const* bytes(std::uint64_t off, std::size_t n) = 0;
};

class MemorySource : public Source {
 public:
  MemorySource(unsigned char const* b, std::size_t size) : b_(b), size_(size) {}
  std::uint64_t size() const override { return size_; }
  unsigned char const* bytes(std::uint64_t off, std::size_t) override { return b_ + off; }

 private:
  unsigned char const* b_;
  std::size_t size_;
};

// A file read with pread, one range at a time: a plug-in with its debug information is large, and only its
// headers, its section table and the sections named there are needed. A file cut short while it is read
// (shorter than its size when opened) is a truncated ELF file, not a fault of the reading process.
class FileSource : public Source {
 public:
  explicit FileSource(std::string const& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Exception(path + ": cannot be opened");
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      throw Exception(path + ": cannot be opened");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~FileSource() override { ::close(fd_); }
  FileSource(FileSource const&) = delete;
  FileSource& operator=(FileSource const&) = delete;

  std::uint64_t size() const override { return size_; }
  unsigned char const* bytes(std::uint64_t off, std::size_t n) override {
    std::vector<unsigned char>& block = blocks_.emplace_back(n);
    std::size_t got = 0;
    while (got < n) {
      ssize_t const r = ::pread(fd_, block.data() + got, n - got, static_cast<off_t>(off + got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) throw Exception(path_ + ": cannot be read: " + std::strerror(errno));
      if (r == 0) throw Exception(path_ + ": truncated ELF file");
      got += static_cast<std::size_t>(r);
    }
    return block.data();
  }

 private:
  std::string const& path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::deque<std::vector<unsigned char>> blocks_;
};

// Fields of one range of the file, read in the file's byte order.
class Fields {
 public:
  Fields(unsigned char const* b, std::uint64_t len, bool big, std::string const& what)
      : b_(b), len_(len), big_(big), what_(what) {}

  std::uint64_t get(std::uint64_t off, unsigned width) const {
    if (off > len_ || width > len_ - off) throw Exception(what_ + ": truncated ELF file");
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
      unsigned byte = big_ ? i : width - 1 - i;
      v = (v << 8) | b_[off + byte];
    }
    return v;
  }

 private:
  unsigned char const* b_;
  std::uint64_t len_;
  bool big_;
  std::string const& what_;
};

struct Section {
  std::uint64_t name, type, offset, size, link;
};

std::vector<std::string> typeNames(Source& src, std::string const& what) {
  auto fail = [&](std::string const& why) { throw Exception(what + ": " + why); };
  std::uint64_t const size = src.size();
  if (size < 16) fail("not an ELF file");
  std::uint64_t const headerLen = std::min<std::uint64_t>(size, 64);
  unsigned char const* const header = src.bytes(0, headerLen);
  if (std::memcmp(header,
                  "\x7f"
                  "ELF",
                  4) != 0)
    fail("not an ELF file");
  unsigned cls = header[4];
  unsigned data = header[5];
  if (cls != 1 && cls != 2) fail("unknown ELF class " + std::to_string(cls));
  if (data != 1 && data != 2) fail("unknown ELF byte order " + std::to_string(data));
  bool const big = data == 2;
  bool const wide = cls == 2;
  unsigned const word = wide ? 8 : 4;
  Fields const hdr(header, headerLen, big, what);

  std::uint64_t shoff = hdr.get(wide ? 0x28 : 0x20, word);
  std::uint64_t shentsize = hdr.get(wide ? 0x3A : 0x2E, 2);
  std::uint64_t shnum = hdr.get(wide ? 0x3C : 0x30, 2);
  std::uint64_t shstrndx = hdr.get(wide ? 0x3E : 0x32, 2);
  if (shoff == 0) return {};  // no section table
  if (shentsize < (wide ? 64u : 40u)) fail("bad section header size");

  // Section headers from a range of the table that starts at the table's first entry.
  auto section = [&](Fields const& table, std::uint64_t i) {
    std::uint64_t base = i * shentsize;
    Section s;
    s.name = table.get(base, 4);
    s.type = table.get(base + 4, 4);
    s.offset = table.get(base + (wide ? 0x18 : 0x10), word);
    s.size = table.get(base + (wide ? 0x20 : 0x14), word);
    s.link = table.get(base + (wide ? 0x28 : 0x18), 4);
    return s;
  };
  // Large section counts and string-table indexes live in section 0.
  if (shnum == 0 || shstrndx == 0xffff) {
    if (shoff > size || shentsize > size - shoff) fail("truncated ELF file");
    Fields const first(src.bytes(shoff, shentsize), shentsize, big, what);
    Section const s0 = section(first, 0);
    if (shnum == 0) shnum = s0.size;
    if (shstrndx == 0xffff) shstrndx = s0.link;
  }
  if (shnum > (size - std::min<std::uint64_t>(shoff, size)) / shentsize) fail("truncated ELF file");
  if (shstrndx >= shnum) fail("bad section name table index");
  std::uint64_t const tableLen = shnum * shentsize;
  Fields const table(src.bytes(shoff, tableLen), tableLen, big, what);

  Section names = section(table, shstrndx);
  if (names.offset > size || names.size > size - names.offset) fail("truncated ELF file");
  char const* const nameBytes = reinterpret_cast<char const*>(src.bytes(names.offset, names.size));
  auto sectionName = [&](std::uint64_t off) {
    if (off >= names.size) fail("bad section name");
    char const* p = nameBytes + off;
    std::size_t n = strnlen(p, names.size - off);
    return std::string(p, n);
  };

  std::vector<std::string> out;
  for (std::uint64_t i = 1; i < shnum; ++i) {
    Section s = section(table, i);
    if (sectionName(s.name) != ".qit.type") continue;
    if (s.type == 8) continue;  // SHT_NOBITS: nothing in the file
    if (s.offset > size || s.size > size - s.offset) fail("truncated .qit.type section");
    char const* p = reinterpret_cast<char const*>(src.bytes(s.offset, s.size));
    char const* end = p + s.size;
    while (p < end) {
      char const* nul = static_cast<char const*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
      if (!nul) fail("unterminated name in .qit.type");
      if (nul != p) out.emplace_back(p, nul);
      p = nul + 1;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> elfQitTypeNames(std::vector<unsigned char> const& bytes, std::string const& what) {
  MemorySource src(bytes.data(), bytes.size());
  return typeNames(src, what);
}

std::vector<std::string> elfQitTypeNames(std::string const& path) {
  FileSource src(path);
  return typeNames(src, path);
}

}  // namespace Qit
