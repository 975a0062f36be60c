// The error log: one process-wide text file, "errors.log", written verbatim.
#pragma once

#include <cstdio>
#include <string>

extern FILE* fi;

// A script that logs in a loop must not fill the disk: past this size (a normal run writes a few
// kilobytes) messages are dropped, and the log says so once.
constexpr size_t log_limit_bytes = size_t{1} << 20;

// keep: what the file holds stays and the log goes on after it (a run started again after a
// crash keeps the crashed run's lines); otherwise each run starts it empty.
bool log_open(const std::string& file, bool keep = false);
void log(const std::string& message);
void log_close();
