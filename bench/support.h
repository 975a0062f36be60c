// What the benchmarks that weigh a decode or a load share: long test files made with ffmpeg in a
// scratch folder, this process's memory from /proc, and a measurement run in a child of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>

namespace bench {

// A folder under /tmp, removed with everything in it when this goes; path() is empty when it
// could not be made.
class scratch_folder {
  public:
    explicit scratch_folder(const std::string& name) {
        std::string tmpl = "/tmp/" + name + "-XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder() {
        if (!path_.empty() && std::system(("rm -rf '" + path_ + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// ffmpeg's input options for music-like content, seconds long: a tone and some noise, stereo at
// 48 kHz.
inline std::string music_like_source(int seconds) {
    return "-f lavfi -i sine=f=220:sample_rate=48000 -f lavfi -i "
           "anoisesrc=a=0.05:sample_rate=48000 -filter_complex "
           "[0][1]amix=inputs=2,aformat=channel_layouts=stereo -t " +
           std::to_string(seconds);
}

// Encodes source (ffmpeg input options) with encode (its output options) into path.
inline bool make_file(const std::string& source, const std::string& encode,
                      const std::string& path) {
    const std::string command =
        "timeout 600 ffmpeg -nostdin -v error -y " + source + " " + encode + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

// A figure from /proc/self/status ("VmRSS:", "VmHWM:"), in kB; -1 when it is not there.
inline long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == field) {
            in >> value;
            break;
        }
        in.ignore(4096, '\n');
    }
    return value;
}

// Resident memory added since it was made: now, and at the highest since then (the high-water
// mark is reset as it is made).
class memory_mark {
  public:
    memory_mark() {
        std::ofstream("/proc/self/clear_refs") << "5";
        base_ = status_kb("VmRSS:");
    }
    long peak_kb() const { return status_kb("VmHWM:") - base_; }
    long now_kb() const { return status_kb("VmRSS:") - base_; }

  private:
    long base_;
};

// Runs measure() in a child of its own, so that nothing else this program allocated counts, and
// returns what it returned; failed when the child could not say. The sound server's client
// library refuses to work in a child of a process that used it: a child sets up its own audio.
template <class T, class F> T in_child(F measure, T failed) {
    static_assert(std::is_trivially_copyable_v<T>, "the result crosses a pipe");
    int fds[2];
    if (pipe(fds) != 0) return failed;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const T r = measure();
        if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    T r = failed;
    if (child < 0 || read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = failed;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return r;
}

} // namespace bench
