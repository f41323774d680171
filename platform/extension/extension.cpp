/*
 * Carries one request and its answer over a Unix stream socket, and works out which directory
 * holds that socket. A call goes in a fixed order: find the directory, check its owner and mode,
 * connect, check the peer's user, then send the request and read the answer. Requests and answers
 * share one layout, written by one function and read back either straight from the socket or from
 * a buffer that is still filling. The reason for a failed call and the table of observers are
 * process-wide state without a lock.
 */
#include "platform/extension/extension.h"

#include "platform/dos/dos.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace ext {

namespace {

// Header: letter, BL, BH, flag byte, then two 32-bit little-endian lengths.
constexpr size_t kHeader = 12;

// Appends the low byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A stream may hand over fewer bytes than asked, so this reads on until n are in. End of file, an
// error or an expired receive timeout gives false. With n at 0 it succeeds without reading, which
// is how empty texts pass.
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

// The two lengths stand before the texts, so the reader knows where one ends and the other begins:
// "AB" and "C" make 12 + 3 = 15 bytes.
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

// The request's limits: the directory is a path; the block is at most a
// configuration text.
constexpr uint32_t kMaxDirectory = 4096;

std::string callError;

// An XDG base directory counts only when absolute; a relative one is
// invalid and ignored.
const char* absoluteVariable(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? v : nullptr;
}

bool checkOneDirectory(const std::string& dir, std::string& why) {
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link and judge its target, and the link
    // test below could never match.
    if (lstat(dir.c_str(), &st) != 0) {
        why = dir + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode))
        why = dir + " is a symbolic link";
    else if (!S_ISDIR(st.st_mode))
        why = dir + " is not a directory";
    else if (st.st_uid != geteuid())
        why = dir + " belongs to user " + std::to_string(st.st_uid) + ", not to this user";
    else if ((st.st_mode & 07777) != 0700)
        why = dir + " has mode 0" + std::to_string((st.st_mode >> 6) & 7) +
              std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7);
    else
        return true;
    why += "; it must be a directory of this user with mode 0700";
    return false;
}

bool readMessage(int fd, unsigned char head[kHeader], std::string& one, std::string& two,
                 uint32_t maxOne, uint32_t maxTwo) {
    if (!readExact(fd, head, kHeader)) return false;
    uint32_t n1 = get32(head + 4), n2 = get32(head + 8);
    // Checked before the strings are resized, so a wrong length in the header cannot ask for
    // gigabytes of memory.
    if (n1 > maxOne || n2 > maxTwo) return false;
    one.resize(n1);
    two.resize(n2);
    return readExact(fd, one.data(), n1) && readExact(fd, two.data(), n2);
}

} // namespace

std::string userRuntimeDirectory() {
    if (const char* x = absoluteVariable("XDG_RUNTIME_DIR")) return std::string(x) + "/talvoren";
    if (const char* x = absoluteVariable("XDG_STATE_HOME")) return std::string(x) + "/talvoren";
    std::string home = dos::homeHostDirectory();
    return home.empty() ? std::string() : home + "/.local/state/talvoren";
}

std::string cabinetRuntimeDirectory(const std::string& cabinetHostDir) {
    std::string user = userRuntimeDirectory();
    if (user.empty()) return "";
    char real[PATH_MAX];
    // Resolving links gives one cabinet the same directory by whichever path it is reached. A path
    // that cannot be resolved is hashed as it was given.
    std::string path = realpath(cabinetHostDir.c_str(), real) ? real : cabinetHostDir;
    uint64_t hash = 1469598103934665603ull; // FNV-1a of the real path
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // short, so that the socket's path fits beside a deep home directory
    std::string name = path.substr(path.find_last_of('/') + 1).substr(0, 8);
    // "/games/arcade machine" is cut to "arcade m" and becomes "arcade_m". The cast matters
    // because isalnum is undefined for negative values, which bytes above 127 can be as plain
    // char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    // The low 48 bits print as exactly 12 hex digits; the 13th byte is the terminating NUL.
    char hex[13];
    std::snprintf(hex, sizeof hex, "%012llx",
                  static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
    // The name is empty when the path is "/", hence "root".
    return user + "/" + (name.empty() ? "root" : name) + "-" + hex;
}

std::string runtimeDirectory() {
    // Drive C, not the current directory: the front-end and the launcher
    // move into the emulator's directory before they call.
    std::string cabinet = dos::driveDirectory('C');
    if (const char* d = std::getenv("TALVOREN_RUNTIME_DIR"); d && *d)
        return d[0] == '/' || cabinet.empty() ? d : cabinet + "/" + d;
    // The result is kept until drive C or the user's directory changes, which saves resolving the
    // path on each call. It also means that a later change of the current directory does not move
    // the result when drive C has no directory.
    static std::string keptFor, kept;
    std::string key = cabinet + "\n" + userRuntimeDirectory();
    if (key != keptFor) {
        keptFor = key;
        char cwd[PATH_MAX];
        kept = cabinetRuntimeDirectory(!cabinet.empty()          ? cabinet
                                       : getcwd(cwd, sizeof cwd) ? cwd
                                                                 : ".");
    }
    return kept;
}

namespace {

// The user's directory of cycles must be ours too when dir lies in it:
// whoever can make entries there can make a cabinet's directory first.
bool checkUsersDirectory(const std::string& dir, std::string& why) {
    std::string user = userRuntimeDirectory();
    // The comparison includes the slash, so with "/run/u/talvoren" as the user's directory,
    // "/run/u/talvoren2/a" does not count as inside it. A directory elsewhere passes here without
    // a check of its parent.
    bool inUsers = !user.empty() && dir.size() > user.size() + 1 &&
                   dir.compare(0, user.size() + 1, user + "/") == 0 &&
                   dir.find('/', user.size() + 1) == std::string::npos;
    return !inUsers || checkOneDirectory(user, why);
}

} // namespace

bool checkRuntimeDirectory(const std::string& dir, std::string& why) {
    if (dir.empty()) {
        why = "no runtime directory: HOME is not set (nor TALVOREN_RUNTIME_DIR)";
        return false;
    }
    return checkUsersDirectory(dir, why) && checkOneDirectory(dir, why);
}

bool prepareRuntimeDirectory(const std::string& dir, std::string& why) {
    if (dir.empty()) return checkRuntimeDirectory(dir, why);
    // the parents the user lacks (~/.local/state) are made private too
    for (size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1))
        mkdir(dir.substr(0, slash).c_str(), 0700);
    // This has to come after the loop, which may just have made the user's directory, and before
    // the cabinet's own directory is made inside it.
    if (!checkUsersDirectory(dir, why)) return false;
    // An existing entry is accepted here whatever it is; the final check decides whether it is a
    // directory of the right owner and mode.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    return checkRuntimeDirectory(dir, why);
}

const std::string& lastCallError() {
    return callError;
}

std::string socketPath() {
    return runtimeDirectory() + "/tlvbios.sock";
}

std::string encodeRequest(const Request& r) {
    return message(r.service, r.bl, r.bh, 0, r.directory, r.block);
}

// The result word travels low byte first in the two bytes that hold BL and BH in a request: 0x1234
// is sent as 34 12.
std::string encodeAnswer(const Answer& a) {
    return message(a.ok ? 1 : 0, static_cast<uint8_t>(a.bx & 0xFF), static_cast<uint8_t>(a.bx >> 8),
                   0, a.text, a.directory);
}

// Works on all the bytes received so far and can be called again as more arrive. Lengths of 3 and
// 5 need 20 bytes in all; with fewer it answers Incomplete. Too large a length is Bad as soon as
// the header is there, without waiting for the texts. r is written only on Complete.
Parse parseRequest(const std::string& bytes, Request& r) {
    if (bytes.size() < kHeader) return Parse::Incomplete;
    const unsigned char* head = reinterpret_cast<const unsigned char*>(bytes.data());
    uint32_t n1 = get32(head + 4), n2 = get32(head + 8);
    if (n1 > kMaxDirectory || n2 > kMaxConfigText) return Parse::Bad;
    if (bytes.size() < kHeader + n1 + n2) return Parse::Incomplete;
    r.service = static_cast<char>(head[0]);
    r.bl = head[1];
    r.bh = head[2];
    r.directory = bytes.substr(kHeader, n1);
    r.block = bytes.substr(kHeader + n1, n2);
    return Parse::Complete;
}

// The blocking counterpart of parseRequest, with the same limits. On failure r keeps its old
// contents.
bool readRequest(int fd, Request& r, std::string& error) {
    unsigned char head[kHeader];
    std::string one, two;
    if (!readMessage(fd, head, one, two, kMaxDirectory, kMaxConfigText)) {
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
    // The text may be 64 KB longer than the largest configuration text; the directory is held to
    // 4096 bytes.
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
        // send may take only part of the bytes, so done marks where to go on. MSG_NOSIGNAL turns a
        // peer that has gone away into an error return; without it SIGPIPE would end the process
        // by default.
        ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

namespace {
// A null entry is a free slot. Removing an observer leaves a gap that a later add can fill.
constexpr int kObservers = 4;
CallObserver callObservers[kObservers] = {};
} // namespace

bool addCallObserver(CallObserver observer) {
    for (CallObserver& o : callObservers)
        if (!o || o == observer) {
            o = observer;
            return true;
        }
    return false;
}

void removeCallObserver(CallObserver observer) {
    for (CallObserver& o : callObservers)
        if (o == observer) o = nullptr;
}

// True means that a complete answer came back, even a refusal with answer.ok false. The answer is
// reset at the start and again after a failure, so a half-read one never reaches the caller.
bool call(const Request& request, Answer& answer) {
    answer = Answer();
    callError.clear();
    std::string dir = runtimeDirectory();
    if (dir.empty()) return checkRuntimeDirectory(dir, callError);
    std::string path = dir + "/tlvbios.sock";
    struct sockaddr_un addr;
    // Equal length is refused too, since the terminating NUL needs a byte: where sun_path has 108
    // bytes, the longest path is 107.
    if (path.size() >= sizeof addr.sun_path) {
        callError = "socket path too long: " + path;
        return false;
    }
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) return false; // nothing runs: no extension
    // a directory another user made or can write to may hold their socket
    if (!checkRuntimeDirectory(dir, callError)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // The limit holds for each single wait to send or receive, not for the call as a whole. It is
    // set before connecting so that it covers the entire exchange.
    struct timeval tv = {5, 0}; // an extension that hangs must not hang the cabinet
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    bool ok = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) == 0;
    if (ok) {
        // only a server of this user is believed
        struct ucred cred;
        socklen_t len = sizeof cred;
        // The kernel supplies the peer's user, so the server cannot claim another one. This comes
        // before the request is written, so a foreign server receives nothing.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
            callError = path + " is served by another user";
            ok = false;
        }
    }
    ok = ok && writeAll(fd, encodeRequest(request)) && readAnswer(fd, answer);
    close(fd);
    if (!ok) answer = Answer();
    // Observers run after the socket is closed and see only requests that the extension accepted.
    if (ok && answer.ok)
        for (CallObserver o : callObservers)
            if (o) o(request, answer);
    return ok;
}

} // namespace ext
