/*
 * Lays out a run's messages by mode: calls for running output return at once outside normal mode,
 * refusals and the summary do not. progress() leaves an unfinished line on err_, so the other
 * writers call clearProgress() first. timeSpanIs() belongs before the first step(), as its width
 * sets both the time column and the indent of answers.
 */
#include "Report.h"

#include <cstdio>

namespace KeldaHost {

void Report::timeSpanIs(double latest) {
  char t[64];
  // snprintf returns the full length even if the buffer is too short: 123456.789 gives
  // "+123456.789", so 11.
  int const n = std::snprintf(t, sizeof t, "%+.3f", latest);
  timeWidth_ = n > 10 ? n : 10;
}

void Report::heading(std::string const& text) {
  if (mode_ != Mode::normal) return;
  clearProgress();
  out_ << text << "\n";
}

void Report::step(double time, std::string const& outcome, std::string const& text) {
  if (mode_ != Mode::normal) return;
  clearProgress();
  char t[64];
  std::snprintf(t, sizeof t, "%+*.3f", timeWidth_, time);
  out_ << t << "  " << text;
  if (outcome == "failed") out_ << "  [FAILED]";
  if (outcome == "not run") out_ << "  [NOT RUN]";
  out_ << "\n";
}

void Report::answer(std::string const& text) {
  if (mode_ != Mode::normal) return;
  clearProgress();
  // Time column plus step()'s two spaces, so the bar stands under the first character of the
  // step's text.
  std::string const indent(static_cast<std::size_t>(timeWidth_) + 2, ' ');
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out_ << indent << "| " << line << "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last newline; a text that ends in a newline gets no extra empty row.
  if (!line.empty()) out_ << indent << "| " << line << "\n";
}

void Report::progress(std::string const& text) {
  if (mode_ != Mode::normal || !progress_) return;
  // The escape erases what a longer earlier text left; without a newline, the flush makes it
  // appear.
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

void Report::refused(ScenarioError const& e) {
  refused(std::string("scenario refused, nothing was run: ") + e.what());
  if (mode_ != Mode::json) return;
  using nlohmann::json;
  Place const& p = e.place();
  json j{{"refused", true},
         {"error", e.what()},
         {"file", e.file()},
         {"line", p.line > 0 ? json(p.line) : json(nullptr)},
         {"column", p.line > 0 ? json(p.column) : json(nullptr)},
         {"path", p.path.empty() ? json(nullptr) : json(p.path)},
         {"problem", e.problem()},
         {"expected", e.expected().empty() ? json(nullptr) : json(e.expected())},
         {"passed", false},
         {"exitStatus", 2}};
  out_ << j.dump(2) << "\n";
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
