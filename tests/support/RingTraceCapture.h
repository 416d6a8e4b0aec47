// RingTraceCapture: opens the ring-buffer trace in a fresh temporary folder for the scope's life, so that a
// test reads back the records the code under test wrote (`lines()`: their texts, oldest first).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"

namespace TestSupport {

class RingTraceCapture {
 public:
  RingTraceCapture() {
    char dirTemplate[] = "/tmp/keldal2-ring-XXXXXX";
    char* made = mkdtemp(dirTemplate);
    if (made == nullptr) {
      ADD_FAILURE() << "no temporary folder for the ring-buffer trace";
      return;
    }
    dir_ = made;
    opened_ = Blinklog::initialize("ring.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, dir_.c_str(),
                                   0, 24);
    if (!opened_) ADD_FAILURE() << "the ring-buffer trace did not open";
  }
  ~RingTraceCapture() {
    if (opened_) Blinklog::close();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  RingTraceCapture(RingTraceCapture const&) = delete;
  RingTraceCapture& operator=(RingTraceCapture const&) = delete;

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    if (!opened_) return out;
    for (auto const& r : Blinklog::readFile(Blinklog::fileName())) out.push_back(r.text);
    return out;
  }

 private:
  std::string dir_;
  bool opened_ = false;
};

}  // namespace TestSupport
