#include "Report.h"

#include <cstdio>

namespace KeldaHost {

void Report::heading(std::string const& text) {
  if (mode_ != Mode::normal) return;
  clearProgress();
  out_ << text << "\n";
}

void Report::step(double time, std::string const& outcome, std::string const& text) {
  if (mode_ != Mode::normal) return;
  clearProgress();
  char t[32];
  std::snprintf(t, sizeof t, "%+10.3f", time);
  out_ << t << "  " << text;
  if (outcome == "failed") out_ << "  [FAILED]";
  if (outcome == "not run") out_ << "  [NOT RUN]";
  out_ << "\n";
}

void Report::answer(std::string const& text) {
  if (mode_ != Mode::normal) return;
  clearProgress();
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out_ << "            | " << line << "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out_ << "            | " << line << "\n";
}

void Report::progress(std::string const& text) {
  if (mode_ != Mode::normal || !progress_) return;
  err_ << "\r" << text << "\x1b[K" << std::flush;
  progressShown_ = true;
}

void Report::clearProgress() {
  if (!progressShown_) return;
  err_ << "\r\x1b[K" << std::flush;
  progressShown_ = false;
}

void Report::refused(std::string const& text) {
  clearProgress();
  err_ << "keldal2-host: " << text << "\n";
}

void Report::summary(RunResult const& result) {
  clearProgress();
  switch (mode_) {
    case Mode::normal:
      out_ << result.summaryTable();
      break;
    case Mode::json:
      out_ << result.toJson().dump(2) << "\n";
      break;
    case Mode::quiet:
      for (auto const& f : result.failures) err_ << "keldal2-host: FAILED: " << f << "\n";
      for (auto const& n : result.notRun) err_ << "keldal2-host: NOT RUN: " << n << "\n";
      break;
  }
}

}  // namespace KeldaHost
