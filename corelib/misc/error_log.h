// The error log: one process-wide text file, "errors.log", written verbatim.
#pragma once

#include <cstdio>
#include <string>

extern FILE* fi;

bool log_open(const std::string& file);
void log(const std::string& message);
void log_close();
