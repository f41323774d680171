#include "platform/extension/extension.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace ext {

namespace {

// Header: letter, BL, BH, flag byte, then two 32-bit little-endian lengths.
constexpr size_t kHeader = 12;

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readExact(int fd, void* buf, size_t n) {
    char* p = static_cast<char*>(buf);
    while (n) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

std::string message(char a, uint8_t b, uint8_t c, uint8_t d, const std::string& one,
                    const std::string& two) {
    std::string s;
    s += a;
    s += static_cast<char>(b);
    s += static_cast<char>(c);
    s += static_cast<char>(d);
    put32(s, static_cast<uint32_t>(one.size()));
    put32(s, static_cast<uint32_t>(two.size()));
    return s + one + two;
}

bool readMessage(int fd, unsigned char head[kHeader], std::string& one, std::string& two,
                 uint32_t maxOne, uint32_t maxTwo) {
    if (!readExact(fd, head, kHeader)) return false;
    uint32_t n1 = get32(head + 4), n2 = get32(head + 8);
    if (n1 > maxOne || n2 > maxTwo) return false;
    one.resize(n1);
    two.resize(n2);
    return readExact(fd, one.data(), n1) && readExact(fd, two.data(), n2);
}

} // namespace

std::string runtimeDirectory() {
    if (const char* d = std::getenv("TALVOREN_RUNTIME_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x)
        return std::string(x) + "/talvoren";
    return "/tmp/talvoren-" + std::to_string(getuid());
}

std::string socketPath() {
    return runtimeDirectory() + "/tlvbios.sock";
}

std::string encodeRequest(const Request& r) {
    return message(r.service, r.bl, r.bh, 0, r.directory, r.block);
}

std::string encodeAnswer(const Answer& a) {
    return message(a.ok ? 1 : 0, static_cast<uint8_t>(a.bx & 0xFF), static_cast<uint8_t>(a.bx >> 8),
                   0, a.text, a.directory);
}

bool readRequest(int fd, Request& r, std::string& error) {
    unsigned char head[kHeader];
    std::string one, two;
    // the directory is a path; the block is at most a configuration text
    if (!readMessage(fd, head, one, two, 4096, kMaxConfigText)) {
        error = "truncated or oversized request";
        return false;
    }
    r.service = static_cast<char>(head[0]);
    r.bl = head[1];
    r.bh = head[2];
    r.directory = one;
    r.block = two;
    return true;
}

bool readAnswer(int fd, Answer& a) {
    unsigned char head[kHeader];
    std::string one, two;
    if (!readMessage(fd, head, one, two, kMaxConfigText + 65536, 4096)) return false;
    a.ok = head[0] == 1;
    a.bx = static_cast<uint16_t>(head[1] | head[2] << 8);
    a.text = one;
    a.directory = two;
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool call(const Request& request, Answer& answer) {
    answer = Answer();
    std::string path = socketPath();
    struct sockaddr_un addr;
    if (path.size() >= sizeof addr.sun_path) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    struct timeval tv = {5, 0}; // an extension that hangs must not hang the cabinet
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    bool ok = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0 &&
              writeAll(fd, encodeRequest(request)) && readAnswer(fd, answer);
    close(fd);
    if (!ok) answer = Answer();
    return ok;
}

} // namespace ext
