#include "Qit/ElfTypeReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Qit/Exception.h"

namespace Qit {

namespace {

class Image {
 public:
  Image(unsigned char const* bytes, std::size_t size, std::string const& what)
      : b_(bytes), size_(size), what_(what) {}

  [[noreturn]] void fail(std::string const& why) const { throw Exception(what_ + ": " + why); }

  std::uint64_t get(std::uint64_t off, unsigned width) const {
    if (off > size_ || width > size_ - off) fail("truncated ELF file");
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
      unsigned byte = big_ ? i : width - 1 - i;
      v = (v << 8) | b_[off + byte];
    }
    return v;
  }
  void bigEndianIs(bool big) { big_ = big; }
  std::size_t size() const { return size_; }
  unsigned char const* at(std::uint64_t off) const { return b_ + off; }

 private:
  unsigned char const* b_;
  std::size_t size_;
  std::string const& what_;
  bool big_ = false;
};

struct Section {
  std::uint64_t name, type, offset, size, link;
};

std::vector<std::string> typeNames(unsigned char const* bytes, std::size_t size, std::string const& what) {
  Image img(bytes, size, what);
  if (size < 16 || std::memcmp(bytes,
                               "\x7f"
                               "ELF",
                               4) != 0)
    img.fail("not an ELF file");
  unsigned cls = bytes[4];
  unsigned data = bytes[5];
  if (cls != 1 && cls != 2) img.fail("unknown ELF class " + std::to_string(cls));
  if (data != 1 && data != 2) img.fail("unknown ELF byte order " + std::to_string(data));
  img.bigEndianIs(data == 2);
  bool const wide = cls == 2;
  unsigned const word = wide ? 8 : 4;

  std::uint64_t shoff = img.get(wide ? 0x28 : 0x20, word);
  std::uint64_t shentsize = img.get(wide ? 0x3A : 0x2E, 2);
  std::uint64_t shnum = img.get(wide ? 0x3C : 0x30, 2);
  std::uint64_t shstrndx = img.get(wide ? 0x3E : 0x32, 2);
  if (shoff == 0) return {};  // no section table
  if (shentsize < (wide ? 64u : 40u)) img.fail("bad section header size");

  auto section = [&](std::uint64_t i) {
    std::uint64_t base = shoff + i * shentsize;
    if (i != 0 && (shentsize == 0 || i > (img.size() - shoff) / shentsize)) img.fail("truncated ELF file");
    Section s;
    s.name = img.get(base, 4);
    s.type = img.get(base + 4, 4);
    s.offset = img.get(base + (wide ? 0x18 : 0x10), word);
    s.size = img.get(base + (wide ? 0x20 : 0x14), word);
    s.link = img.get(base + (wide ? 0x28 : 0x18), 4);
    return s;
  };
  // Large section counts and string-table indexes live in section 0.
  if (shnum == 0) shnum = section(0).size;
  if (shstrndx == 0xffff) shstrndx = section(0).link;
  if (shnum > (img.size() - std::min<std::uint64_t>(shoff, img.size())) / shentsize)
    img.fail("truncated ELF file");
  if (shstrndx >= shnum) img.fail("bad section name table index");

  Section names = section(shstrndx);
  if (names.offset > img.size() || names.size > img.size() - names.offset) img.fail("truncated ELF file");
  auto sectionName = [&](std::uint64_t off) {
    if (off >= names.size) img.fail("bad section name");
    char const* p = reinterpret_cast<char const*>(img.at(names.offset + off));
    std::size_t n = strnlen(p, names.size - off);
    return std::string(p, n);
  };

  std::vector<std::string> out;
  for (std::uint64_t i = 1; i < shnum; ++i) {
    Section s = section(i);
    if (sectionName(s.name) != ".qit.type") continue;
    if (s.type == 8) continue;  // SHT_NOBITS: nothing in the file
    if (s.offset > img.size() || s.size > img.size() - s.offset) img.fail("truncated .qit.type section");
    char const* p = reinterpret_cast<char const*>(img.at(s.offset));
    char const* end = p + s.size;
    while (p < end) {
      char const* nul = static_cast<char const*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
      if (!nul) img.fail("unterminated name in .qit.type");
      if (nul != p) out.emplace_back(p, nul);
      p = nul + 1;
    }
  }
  return out;
}

// A file mapped read-only for the time of one read.
class MappedFile {
 public:
  explicit MappedFile(std::string const& path) {
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception(path + ": cannot be opened");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw Exception(path + ": cannot be opened");
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ != 0) {
      void* const p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      int const err = errno;
      ::close(fd);
      if (p == MAP_FAILED) throw Exception(path + ": cannot be read: " + std::strerror(err));
      data_ = static_cast<unsigned char const*>(p);
    } else {
      ::close(fd);
    }
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
  }
  MappedFile(MappedFile const&) = delete;
  MappedFile& operator=(MappedFile const&) = delete;

  unsigned char const* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  unsigned char const* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

std::vector<std::string> elfQitTypeNames(std::vector<unsigned char> const& bytes, std::string const& what) {
  return typeNames(bytes.data(), bytes.size(), what);
}

// The file is mapped, not read: a plug-in with its debug information is large, and only its headers, its
// section table and the sections named there are touched.
std::vector<std::string> elfQitTypeNames(std::string const& path) {
  MappedFile const file(path);
  return typeNames(file.data(), file.size(), path);
}

}  // namespace Qit
