// A private scratch file that each fuzz input is written to, for code that only reads by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// The file lives in a directory of its own under TMPDIR, removed at exit. Its name has no
// extension, so readers find the format from the content alone, as they do for a misnamed file.
class scratch_file {
  public:
    scratch_file() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gloam-fuzz.XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir_ = pattern;
        path_ = dir_ + "/input";
    }
    ~scratch_file() {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }

    const std::string& path() const { return path_; }

    // Replaces the file's contents with data; a failed write is a broken machine, not a finding.
    void write(const uint8_t* data, size_t size) {
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
            std::perror(path_.c_str());
            std::abort();
        }
    }

  private:
    std::string dir_;
    std::string path_;
};
