// The ".qit.type" section of a built library read back by the ELF reader, and entities made by type name
// once the library is loaded.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Qit/ElfTypeReader.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace {

using Names = std::vector<std::string>;

// Takes its argument by value, so the copy is sorted and the comparisons do not depend on the
// order of names in the section.
Names sorted(Names v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(QitTypeSection, readsTheNamesOfA64Or32BitLibrary) {
  EXPECT_EQ(sorted(Qit::elfQitTypeNames(QITTYPES_TESTLIB)),
            (Names{"QitTypesTest::Gadget", "QitTypesTest::Widget"}));
  // This library is only read, never loaded. Its second name checks that a long name comes back
  // whole.
  EXPECT_EQ(sorted(Qit::elfQitTypeNames(QITTYPES_TESTLIB32)),
            (Names{"Narrow::First", "Narrow::SecondTypeWithALongerNameThanSixteen"}));
}

TEST(QitTypeSection, refusesWhatIsNotAnElfFile) {
  // Sixteen bytes, as long as the identification at the start of an ELF file, so it is the content
  // and not the length that is wrong.
  std::vector<unsigned char> junk = {'n', 'o', 't', ' ', 'e', 'l', 'f', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_THROW(Qit::elfQitTypeNames(junk, "junk"), Qit::Exception);
  EXPECT_THROW(Qit::elfQitTypeNames("/nonexistent/lib.so"), Qit::Exception);
  // A real file cut short: the section table is gone.
  std::ifstream in(QITTYPES_TESTLIB, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.size() / 2);
  EXPECT_THROW(Qit::elfQitTypeNames(bytes, "half"), Qit::Exception);
}

TEST(QitTypeSection, aFileThatIsEmptyCutShortOrNotAFileIsRefused) {
  std::string dir = (std::filesystem::temp_directory_path() / "qittypes.XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so dir is not const and holds the real
  // directory name from here on.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::ifstream in(QITTYPES_TESTLIB, std::ios::binary);
  std::string const whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto write = [&](char const* name, std::string const& bytes) {
    std::string const path = dir + "/" + name;
    // The stream is a temporary that is closed at the end of this statement, so the bytes are in
    // the file before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // The control case: a whole copy reads well, so the refusals below come from the cut and not
  // from the copying.
  EXPECT_EQ(sorted(Qit::elfQitTypeNames(write("whole.so", whole))),
            (Names{"QitTypesTest::Gadget", "QitTypesTest::Widget"}));
  // Forty bytes are less than an ELF header of either class (52 or 64 bytes). The last entry is
  // the directory itself, which exists but has no content to read as a file.
  for (std::string const& path : {write("empty.so", ""), write("header.so", whole.substr(0, 40)),
                                  write("half.so", whole.substr(0, whole.size() / 2)), dir})
    EXPECT_THROW(Qit::elfQitTypeNames(path), Qit::Exception) << path;
  std::filesystem::remove_all(dir);
}

// A file cut short and written back again while it is read: each read gives the names or an error, and
// never stops the reading process.
TEST(QitTypeSection, aFileCutShortWhileItIsReadGivesTheNamesOrAnError) {
  std::string dir = (std::filesystem::temp_directory_path() / "qittypes.XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::ifstream in(QITTYPES_TESTLIB, std::ios::binary);
  std::string const whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string const path = dir + "/moving.so";
  std::ofstream(path, std::ios::binary) << whole;
  // Opened without O_TRUNC, so the file stays whole until the thread cuts it.
  int const fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::atomic<bool> done{false};
  std::thread cutter([&] {
    off_t const keep = static_cast<off_t>(whole.size() / 3);
    while (!done.load()) {
      // Each round cuts the file to a third and then writes the missing two thirds back at the
      // same offset. A reader that touched a mapping past the new end would be killed by SIGBUS. A
      // failed ASSERT here leaves only the thread's function.
      ASSERT_EQ(ftruncate(fd, keep), 0);
      // Leaves the file short for a moment, so that reads can fall into the gap.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      ASSERT_EQ(pwrite(fd, whole.data() + keep, whole.size() - keep, keep),
                static_cast<ssize_t>(whole.size() - keep));
    }
  });
  int names = 0, errors = 0;
  for (int i = 0; i < 400; ++i) {
    try {
      // A read that returns must give both names: a partial list fails the test and does not count
      // as an error.
      EXPECT_EQ(sorted(Qit::elfQitTypeNames(path)), (Names{"QitTypesTest::Gadget", "QitTypesTest::Widget"}));
      ++names;
    } catch (Qit::Exception const&) {
      ++errors;
    }
  }
  // The order matters: the flag ends the loop, the join waits for the last write, and only then is
  // the descriptor closed.
  done = true;
  cutter.join();
  close(fd);
  // Only the sum is checked, since how many reads meet a short file depends on timing.
  EXPECT_EQ(names + errors, 400);
  std::filesystem::remove_all(dir);
}

TEST(QitTypeSection, entitiesAreMadeByTypeNameOnceTheLibraryIsLoaded) {
  // The type must be unknown before the load, or the lookups below would prove nothing about
  // dlopen.
  EXPECT_EQ(Qit::QitType::type("QitTypesTest::Widget"), nullptr);
  // RTLD_LOCAL keeps the library's symbols out of the global scope: the types are reached through
  // their registered names and the factory through this handle.
  void* lib = dlopen(QITTYPES_TESTLIB, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (std::string const& name : Qit::elfQitTypeNames(QITTYPES_TESTLIB))
    EXPECT_NE(Qit::QitType::type(name), nullptr) << name;

  Qit::Ptr<Qit::Entity> w = Qit::QitType::newEntity("QitTypesTest::Widget", "w1", nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->name(), "w1");
  EXPECT_EQ(w->fwkType()->name(), "QitTypesTest::Widget");
  Qit::Ptr<Qit::Entity> g = Qit::QitType::type("QitTypesTest::Gadget")->newEntity("g", nullptr);
  // The suffix comes from Gadget's own newEntity, which shows that the record calls that code.
  EXPECT_EQ(g->name(), "g-made");

  using Factory = Qit::Entity* (*)(char const*);
  // dlsym returns a void pointer, hence the cast. The plain name works because the factory is
  // declared extern "C".
  auto factory = reinterpret_cast<Factory>(dlsym(lib, "qitTypesTestWidgetFactory"));
  ASSERT_NE(factory, nullptr);
  // The entity arrives with one reference already counted for the caller. Ptr adds its own, making
  // two, and deleteRef brings the count back to one. Dropping it before w2 exists would take the
  // count to zero.
  Qit::Entity* raw = factory("w2");
  Qit::Ptr<Qit::Entity> w2(raw);
  raw->deleteRef();  // the factory's reference, now held by w2
  EXPECT_EQ(w2->references(), 1u);
  // Made by the factory or by type name, a Widget leads to the same type record.
  EXPECT_EQ(w2->fwkType(), w->fwkType());
  // The library stays loaded: its entities' code lives there.
}

}  // namespace
