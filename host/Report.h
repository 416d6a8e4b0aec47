// What keldal2-host tells people and scripts while it plays a scenario.
//
// Role: the harness hands every step line, command answer and problem to the report as it happens; the
// report writes them according to its mode:
//   normal  step lines on `out` ("  +12.500  chip 0 inserted: ..."), command answers indented under their
//           step, a progress line on `err` during long advances when `err` is a terminal, the summary table
//           at the end;
//   quiet   nothing on success; the failures and what did not run, on `err`;
//   json    nothing but the machine-readable summary (RunResult::toJson) on `out`.
// A refused scenario is written on `err` in every mode (and as a JSON error object on `out` in json mode).
// Borrows its streams.
#pragma once

#include <ostream>
#include <string>

#include "RunResult.h"
#include "Scenario.h"

namespace KeldaHost {

class Report {
 public:
  enum class Mode { normal, quiet, json };
  Report(Mode mode, std::ostream& out, std::ostream& err, bool progressOnTerminal = false)
      : mode_(mode), out_(out), err_(err), progress_(progressOnTerminal) {}

  Mode mode() const { return mode_; }
  // The latest time (seconds after the start) a line may show: the time column is made wide enough for it,
  // so that every line of the run aligns (at least 10 characters, "+12345.678").
  void timeSpanIs(double latest);
  void heading(std::string const& text);
  void step(double time, std::string const& outcome, std::string const& text);
  void answer(std::string const& text);
  // A progress line that the next line overwrites (only in normal mode on a terminal).
  void progress(std::string const& text);
  void refused(std::string const& text);
  // A refused scenario: its text on `err`; in json mode also an error object on `out` ("refused": true,
  // the file, line, column, path, what was found and what was expected, "exitStatus": 2).
  void refused(ScenarioError const& e);
  void summary(RunResult const& result);
  // Writes out what is buffered: a run about to wait says so at once.
  void flush() {
    out_.flush();
    err_.flush();
  }

 private:
  void clearProgress();

  Mode mode_;
  std::ostream& out_;
  std::ostream& err_;
  bool progress_;
  bool progressShown_ = false;
  int timeWidth_ = 10;
};

}  // namespace KeldaHost
