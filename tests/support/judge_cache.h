#pragma once
// A judge's answer about a file that does not change during a run (a corpus
// file), asked once. A dozen corpus tests first ask qpdf --check of every
// source before their own work, and starting a process is dear on the test
// machines: the answers are kept under $QUIRELLE_JUDGE_CACHE (the test
// processes point it below $XDG_CACHE_HOME; the build tree without a home),
// keyed by the command, the file's contents and the judges' package
// versions. So those tests start one judge per file between them, and a
// later run on the same machine, from any clone, none. Answers cut short are
// not kept, but for a time-out the judge spent working (at least half of a
// limit of a minute or more). A test asking while another is already running
// the same judge waits for its answer.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace testsupport {

ProgramRun RunJudgeOnce(const std::vector<std::string>& argv, const std::filesystem::path& source, int seconds,
                        Stderr err = Stderr::Discard);

// The same for a large answer (a peer's picture of a page: megabytes of
// mostly white pixels), kept deflated; standard error is discarded.
ProgramRun RunJudgeOnceDeflated(const std::vector<std::string>& argv, const std::filesystem::path& source,
                                int seconds);

// `qpdf --check SOURCE` with its standard error merged: exit code 0 clean,
// 3 warnings, 2 errors; the report says "File is not encrypted" for files
// that open without a password.
ProgramRun QpdfCheckOnce(const std::filesystem::path& source);

}  // namespace testsupport
