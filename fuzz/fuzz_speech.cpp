// Fuzz harness: any bytes a speech service may send, through a real socket to the speech client,
// while the client greets it, speaks, cancels, sets, asks and waits: never a crash, a hang, a
// read past what was sent or a wait past its bound.
//
// The service here writes the input as its whole answer to the first connection, then ends its
// side; later connections of the same input (the client opens a new one when it gives one up)
// are ended at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "corelib/screen-reader/ssip_client.h"

namespace {

int listener = -1;
std::string socket_dir;

void serve(const std::uint8_t* data, std::size_t size, const std::atomic<bool>& done) {
    bool first = true;
    while (!done) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (first) {
            first = false;
            std::size_t sent = 0;
            while (sent < size) {
                const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            shutdown(fd, SHUT_WR);
            // What the client writes is read and dropped until it lets go.
            char sink[4096];
            for (;;) {
                pollfd r{fd, POLLIN, 0};
                if (done || poll(&r, 1, 5) < 0) break;
                if (r.revents == 0) continue;
                if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
            }
        }
        ::close(fd);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gloam-fuzz-speech.XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        std::abort();
    }
    socket_dir = pattern;
    const std::string path = socket_dir + "/speechd.sock";
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    path.copy(where.sun_path, sizeof(where.sun_path) - 1);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
        listen(listener, 8) != 0) {
        std::perror("fuzz_speech: the socket");
        std::abort();
    }
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + path).c_str(), 1);
    std::atexit([] {
        ::close(listener);
        unlink((socket_dir + "/speechd.sock").c_str());
        rmdir(socket_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::atomic<bool> done{false};
    std::thread service(serve, data, size, std::cref(done));
    {
        ssip_client client;
        client.speak("Single game play");
        client.speak(".5 seconds\r\n.");
        client.cancel_self();
        client.set("RATE 10");
        std::vector<std::string> lines;
        if (client.query("GET RATE", lines)) {
            for (const std::string& line : lines)
                if (line.size() > 65536) std::abort();
        }
        client.speaking();
        client.wait_quiet(0.01);
        client.tend();
    }
    done = true;
    service.join();
    return 0;
}
