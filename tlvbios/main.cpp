// tlvbios: the stand-in for the resident extension. It keeps the command
// block between the front-end and the launcher, and drives the run cycle.
//
//   tlvbios run [ARGS...]        serve and run the cabinet from this directory
//   tlvbios serve                only serve
//   tlvbios dump                 print what a running tlvbios holds
//   tlvbios call LETTER [BL [BH]] one call (the block for 'o'/'p' on stdin)
//   tlvbios setup DIR            make DIR a cabinet for Debian's MAME
//   tlvbios setup --boot USER DIR  (as root) the PC boots into USER's cabinet
//   tlvbios setup --no-boot USER   takes the boot set-up away again
//   tlvbios check [DIR]          what the cabinet needs, and what is missing
//   tlvbios snaps DIR            make the screen shots of DIR's games that have none
#include "platform/dos/dos.h"
#include "platform/extension/extension.h"
#include "platform/video/randr.h"
#include "tlvbios/boot.h"
#include "tlvbios/check.h"
#include "tlvbios/setup.h"
#include "tlvbios/snaps.h"
#include "tlvbios/state.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int childPipe[2] = {-1, -1};
volatile sig_atomic_t stopRequested = 0;

void onChild(int) {
    int saved = errno;
    char c = 0;
    [[maybe_unused]] ssize_t w = write(childPipe[1], &c, 1);
    errno = saved;
}

// the signal that stopped the cycle: its exit code is 128 + it
void onStop(int signal) {
    stopRequested = signal;
    onChild(0); // wake the loop
}

int usage() {
    std::fprintf(stderr, "usage: tlvbios run [ARGS...] | serve | dump | call LETTER [BL [BH]]\n"
                         "       | setup DIR | setup --boot USER DIR | setup --no-boot USER\n"
                         "       | check [DIR] | snaps DIR\n"
                         "       (serve and run take --peer-uid N: the one user served; setup\n"
                         "       --boot, --no-boot and check take --root DIR: the system's\n"
                         "       files below DIR)\n");
    return 2;
}

// A lock held for the process's lifetime (it goes with the process): the
// open file, or -1 with the process that holds it in *holder (0 unknown).
int holdLock(const std::string& file, pid_t* holder, std::string& why) {
    *holder = 0;
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = "cannot lock " + file + ": " + std::strerror(errno);
        return -1;
    }
    struct flock lk;
    std::memset(&lk, 0, sizeof lk);
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lk) != 0) {
        struct flock held = lk;
        if (fcntl(fd, F_GETLK, &held) == 0 && held.l_type != F_UNLCK) *holder = held.l_pid;
        why.clear();
        close(fd);
        return -1;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t w = pwrite(fd, pid.data(), pid.size(), 0);
    }
    return fd;
}

// The server's lock on its runtime directory, held while it serves.
int runtimeLock = -1;

int listenSocket() {
    // the runtime directory must be ours alone: the socket hands out commands
    std::string dir = ext::runtimeDirectory(), why;
    if (!ext::prepareRuntimeDirectory(dir, why)) {
        std::fprintf(stderr, "tlvbios: %s\n", why.c_str());
        return -1;
    }
    // every program started from here finds this directory, wherever it
    // starts; and this process keeps it whatever directory it enters
    setenv("TALVOREN_RUNTIME_DIR", dir.c_str(), 1);
    std::string path = ext::socketPath();
    struct sockaddr_un addr;
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "tlvbios: socket path too long: %s\n", path.c_str());
        return -1;
    }
    // one server a directory: the lock is taken before the look for another
    // and kept, so two starting together cannot both take the socket
    pid_t holder = 0;
    runtimeLock = holdLock(dir + "/tlvbios.lck", &holder, why);
    ext::Answer probe;
    ext::Request ping;
    ping.service = 'c';
    if (runtimeLock < 0 || ext::call(ping, probe)) {
        if (!why.empty())
            std::fprintf(stderr, "tlvbios: %s\n", why.c_str());
        else
            std::fprintf(stderr, "tlvbios: already running on %s\n", path.c_str());
        return -1;
    }
    // the socket is made under another name and takes its own once it
    // listens: a caller that finds it is never refused, and the rename
    // replaces a socket left by a tlvbios that died
    std::string made = path + ".new";
    if (made.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "tlvbios: socket path too long: %s\n", made.c_str());
        return -1;
    }
    unlink(made.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, made.c_str(), made.size());
    if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd, 64) != 0 || rename(made.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "tlvbios: cannot listen on %s: %s\n", path.c_str(),
                     std::strerror(errno));
        if (fd >= 0) close(fd);
        unlink(made.c_str());
        return -1;
    }
    return fd;
}

// One caller: its request as it arrives, then the answer as it leaves. No
// caller waits for another, and one that stops sending is dropped after
// 2 seconds.
struct Connection {
    int fd = -1;
    std::string in, out;
    size_t sent = 0;
    bool answering = false;
    std::chrono::steady_clock::time_point deadline;
};

constexpr size_t kMaxConnections = 64;
constexpr auto kRequestTime = std::chrono::seconds(2);

bool serviceConnection(Connection& c, ExtensionState& state);

void acceptAll(int listenFd, std::vector<Connection>& conns, uid_t peerUid, ExtensionState& state) {
    while (true) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        struct ucred cred;
        socklen_t len = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != peerUid) {
            close(fd); // another user gets no answer at all
            continue;
        }
        Connection c;
        c.fd = fd;
        c.deadline = std::chrono::steady_clock::now() + kRequestTime;
        // a request already there is answered at once: only a caller still
        // silent can lose its place to the ones queued behind it
        if (!serviceConnection(c, state)) {
            close(fd);
            continue;
        }
        if (conns.size() >= kMaxConnections) {
            // a full table makes room by the oldest caller still silent, so
            // idle connections never lock out a cycle's own calls
            auto idle = std::find_if(conns.begin(), conns.end(),
                                     [](const Connection& c) { return !c.answering; });
            if (idle == conns.end()) {
                close(fd);
                continue;
            }
            close(idle->fd);
            conns.erase(idle);
        }
        conns.push_back(std::move(c));
    }
}

// Reads what arrived; answers a whole request. False when the connection is done.
bool serviceConnection(Connection& c, ExtensionState& state) {
    if (!c.answering) {
        char buf[65536];
        ext::Request request;
        ext::Parse p;
        bool ended = false;
        // looked at after every read: a request is answered once it is whole
        // (or announced too big), so a peer that goes on sending cannot make
        // the buffer grow
        while ((p = ext::parseRequest(c.in, request)) == ext::Parse::Incomplete && !ended) {
            ssize_t n = read(c.fd, buf, sizeof buf);
            if (n > 0)
                c.in.append(buf, static_cast<size_t>(n));
            else if (n == 0)
                ended = true;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true; // more to come
            else if (errno != EINTR)
                return false;
        }
        ext::Answer answer;
        if (p == ext::Parse::Complete)
            answer = handleRequest(state, request);
        else
            answer.ok = false; // truncated or oversized: an error, nothing changes
        c.in.clear();
        c.out = ext::encodeAnswer(answer);
        c.answering = true;
    }
    while (c.sent < c.out.size()) {
        ssize_t w = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (w <= 0) return false;
        c.sent += static_cast<size_t>(w);
    }
    return false;
}

// The cabinet is locked while a cycle runs in it, whatever runtime directory
// each start uses.
int lockCabinet(const std::string& cabinet) {
    std::string file = cabinet + "/tlvbios.lck", why;
    pid_t holder = 0;
    int fd = holdLock(file, &holder, why);
    if (fd >= 0) return fd;
    if (!why.empty())
        std::fprintf(stderr, "tlvbios: %s\n", why.c_str());
    else if (holder > 0)
        std::fprintf(stderr, "tlvbios: a cycle already runs in %s (process %d holds %s)\n",
                     cabinet.c_str(), static_cast<int>(holder), file.c_str());
    else
        std::fprintf(stderr, "tlvbios: a cycle already runs in %s\n", cabinet.c_str());
    return -1;
}

std::string programPath(const char* envName, const char* name) {
    if (const char* p = std::getenv(envName); p && *p) return p;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    self[n] = 0;
    std::string dir = self;
    return dir.substr(0, dir.find_last_of('/') + 1) + name;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string& dir) {
    pid_t pid = dos::startProgram(program, args, dir, -1, false);
    if (pid < 0)
        std::fprintf(stderr, "tlvbios: cannot start %s: %s\n", program.c_str(),
                     std::strerror(errno));
    return pid;
}

// The run cycle: front-end, launcher, front-end in return form, ...
struct Cycle {
    enum Phase { FrontEnd, Launcher } phase = FrontEnd;
    pid_t child = -1;
    std::string frontend, launcher, cabinet;
    std::vector<std::string> args;
    bool finished = false;
    int exitCode = 0;

    void startFrontEnd(ExtensionState& state, const std::vector<std::string>& words) {
        forgetHeldBlock(state); // only a block this run hands over may run
        phase = FrontEnd;
        // each start plays its own part of a scripted input
        setenv("TALVOREN_INPUT_RUN", std::to_string(++starts).c_str(), 1);
        child = spawn(frontend, words, cabinet);
        if (child < 0) finish(1);
    }

    void finish(int code) {
        finished = true;
        exitCode = code;
    }

    void childEnded(ExtensionState& state, int status) {
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        child = -1;
        if (code != 0) return finish(code);
        if (phase == Launcher) {
            runCameBack(state, steadyMilliseconds());
            std::vector<std::string> words = {"~" + returnText, "1"};
            if (jukebox) words.push_back("jukebox");
            return startFrontEnd(state, words);
        }
        if (!state.held.present) return finish(0); // nothing handed over: the cycle ends
        LaunchInfo info = deriveLaunchBlock(state.held.text);
        if (info.endBlock) return finish(0);
        writeHeldConfig(state);
        returnText = info.nameText;
        jukebox = info.jukebox;
        std::string dir;
        if (!state.held.directory.empty() &&
            dos::hostPath(state.held.directory.c_str(), dir) != dos::PathOk)
            dir.clear();
        phase = Launcher;
        child = spawn(launcher, {}, dir.empty() ? cabinet : dir);
        if (child < 0) finish(1);
    }

    std::string returnText;
    bool jukebox = false;
    int starts = 0;
};

int serve(bool run, const std::vector<std::string>& args, uid_t peerUid) {
    dos::initDrivesFromEnvironment();
    if (pipe2(childPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    char cwd[PATH_MAX];
    std::string cabinet = getcwd(cwd, sizeof cwd) ? cwd : ".";
    int lockFd = -1;
    if (run) {
        lockFd = lockCabinet(cabinet);
        if (lockFd < 0) return 1;
    }
    int listenFd = listenSocket();
    if (listenFd < 0) return 1;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onChild;
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
    sa.sa_handler = onStop;
    sa.sa_flags = 0;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // the session's end: the front-end is stopped with the cycle, not left behind
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    ExtensionState state;
    Cycle cycle;
    std::vector<Connection> conns;
    // The monitor's mode as the cycle found it: a front-end that was killed
    // leaves the monitor in its modeline, which the cycle's end gives back.
    vid::RandrScreen::Remembered found;
    std::string noScreen;
    bool hadScreen = false;
    if (run)
        if (auto screen = vid::RandrScreen::open(noScreen)) {
            screen->rememberCurrent();
            found = screen->remembered();
            hadScreen = true;
        }
    if (run) {
        cycle.cabinet = cabinet;
        // drive C is the cabinet for every program of the cycle, whatever
        // directory each one starts in
        setenv("TALVOREN_DRIVES", dos::driveTableText().c_str(), 1);
        cycle.frontend = programPath("TALVOREN_FRONTEND", "talvoren");
        cycle.launcher = programPath("TALVOREN_LAUNCHER", "tlvlaunch");
        std::vector<std::string> words = {"1"};
        words.insert(words.end(), args.begin(), args.end());
        cycle.startFrontEnd(state, words);
    }
    while (!stopRequested && !(run && cycle.finished)) {
        std::vector<struct pollfd> fds = {{listenFd, POLLIN, 0}, {childPipe[0], POLLIN, 0}};
        auto now = std::chrono::steady_clock::now();
        int timeout = -1;
        for (const Connection& c : conns) {
            fds.push_back({c.fd, static_cast<short>(c.answering ? POLLOUT : POLLIN), 0});
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
            int ms = static_cast<int>(std::max<long long>(0, left)) + 1;
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        now = std::chrono::steady_clock::now();
        std::vector<Connection> kept;
        for (size_t i = 0; i < conns.size(); ++i) {
            Connection& c = conns[i];
            bool alive = true;
            if (fds[i + 2].revents) alive = serviceConnection(c, state);
            if (alive && now >= c.deadline) alive = false; // a caller that stopped
            if (alive)
                kept.push_back(std::move(c));
            else
                close(c.fd);
        }
        conns.swap(kept);
        if (fds[0].revents & POLLIN) acceptAll(listenFd, conns, peerUid, state);
        if (fds[1].revents & POLLIN) {
            char buf[64];
            while (read(childPipe[0], buf, sizeof buf) > 0) {
            }
            int status;
            pid_t pid;
            while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
                if (run && pid == cycle.child) cycle.childEnded(state, status);
        }
    }
    for (Connection& c : conns)
        close(c.fd);
    if (cycle.child > 0) {
        kill(cycle.child, SIGTERM);
        waitpid(cycle.child, nullptr, 0);
    }
    if (hadScreen)
        if (auto screen = vid::RandrScreen::open(noScreen)) {
            screen->remember(found);
            std::string done = screen->giveBack(true);
            if (!done.empty()) std::fprintf(stderr, "tlvbios: %s\n", done.c_str());
        }
    close(listenFd);
    unlink(ext::socketPath().c_str());
    if (lockFd >= 0) close(lockFd);
    // a stopped cycle did not end well: the kiosk start must not take it
    // for the menu's final exit (and switch the PC off)
    if (run && stopRequested && !cycle.finished) return 128 + stopRequested;
    return run ? cycle.exitCode : 0;
}

// Run by hand in a directory below a cabinet, dump and call find the cycle
// of the nearest cabinet above that serves one; that cabinet is drive C.
void findCabinet() {
    const char* rt = std::getenv("TALVOREN_RUNTIME_DIR");
    const char* drives = std::getenv("TALVOREN_DRIVES");
    char cwd[PATH_MAX];
    if ((rt && *rt) || (drives && *drives) || !getcwd(cwd, sizeof cwd)) return;
    for (std::string dir = cwd; !dir.empty();) {
        std::string runtime = ext::cabinetRuntimeDirectory(dir);
        struct stat st;
        if (!runtime.empty() && lstat((runtime + "/tlvbios.sock").c_str(), &st) == 0) {
            dos::initDrives(nullptr, dir);
            return;
        }
        size_t slash = dir.find_last_of('/');
        dir = dir == "/" ? "" : slash == 0 ? "/" : dir.substr(0, slash);
    }
}

// A client's complaint: why the runtime directory is not believed, else
// that nothing answers there.
void noAnswer() {
    if (!ext::lastCallError().empty())
        std::fprintf(stderr, "tlvbios: %s\n", ext::lastCallError().c_str());
    else
        std::fprintf(stderr, "tlvbios: no tlvbios answers on %s\n", ext::socketPath().c_str());
}

// `--root DIR` out of the words, into root; false when it has no value.
bool takeRoot(std::vector<std::string>& words, std::string& root) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "--root") continue;
        if (i + 1 >= words.size() || words[i + 1].empty()) return false;
        root = words[i + 1];
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        words.erase(words.begin() + long(i), words.begin() + long(i) + 2);
        return true;
    }
    return true;
}

// The check at the end of the boot set-up, as the cabinet's user would see
// it (its groups and rights, not root's).
void checkBootCabinet(const std::string& user, const std::string& dir, const std::string& root) {
    std::printf("What the cabinet has (tlvbios check %s):\n", dir.c_str());
    std::fflush(stdout);
    BootUser account;
    if (!root.empty() || geteuid() != 0 || !lookUpUser(root, user, account)) {
        checkCabinet(root + dir, root, user);
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (initgroups(user.c_str(), account.gid) != 0 || setgid(account.gid) != 0 ||
            setuid(account.uid) != 0)
            _exit(1);
        setenv("HOME", account.home.c_str(), 1);
        setenv("USER", user.c_str(), 1);
        checkCabinet(dir, "", user);
        _exit(0);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
}

int setup(const std::vector<std::string>& given) {
    std::vector<std::string> words = given;
    std::string root;
    if (!takeRoot(words, root)) return usage();
    if (words.size() == 1 && root.empty() && words[0][0] != '-')
        return setupCabinet(words[0].c_str());
    if (words.size() == 3 && words[0] == "--boot") {
        int code = setupBoot(words[1], words[2], root);
        if (code == 0) checkBootCabinet(words[1], words[2], root);
        return code;
    }
    if ((words.size() == 2 || words.size() == 3) && words[0] == "--no-boot")
        return removeBoot(words[1], root);
    return usage();
}

int check(const std::vector<std::string>& given) {
    std::vector<std::string> words = given;
    std::string root;
    if (!takeRoot(words, root) || words.size() > 1) return usage();
    return checkCabinet(words.empty() ? "" : words[0], root);
}

int dump() {
    ext::Request r;
    r.service = ext::kServeDump;
    ext::Answer a;
    if (!ext::call(r, a) || !a.ok) {
        noAnswer();
        return 1;
    }
    std::fputs(a.text.c_str(), stdout);
    return 0;
}

int callOnce(int argc, char** argv) {
    if (argc < 3 || std::strlen(argv[2]) != 1) return usage();
    ext::Request r;
    r.service = argv[2][0];
    if (argc > 3) r.bl = static_cast<uint8_t>(std::strtol(argv[3], nullptr, 0));
    if (argc > 4) r.bh = static_cast<uint8_t>(std::strtol(argv[4], nullptr, 0));
    if (r.service == 'o' || r.service == 'p') {
        r.block.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (r.service == 'o') r.directory = dos::currentDirectory();
    }
    ext::Answer a;
    if (!ext::call(r, a)) {
        noAnswer();
        return 1;
    }
    if (!a.ok) {
        std::fprintf(stderr, "tlvbios: the call was refused\n");
        return 1;
    }
    std::printf("%04X\n", a.bx);
    if (r.service == 't') std::fputs(a.text.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string mode = argv[1];
    if (mode == "dump" || mode == "call") findCabinet();
    if (mode == "dump") return dump();
    if (mode == "call") return callOnce(argc, argv);
    if (mode == "setup" || mode == "check") {
        std::vector<std::string> words(argv + 2, argv + argc);
        return mode == "setup" ? setup(words) : check(words);
    }
    if (mode == "snaps") return argc == 3 ? makeSnapsFromTerminal(argv[2], lockCabinet) : usage();
    if (mode != "run" && mode != "serve") return usage();
    uid_t peerUid = geteuid();
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peer-uid") == 0 && i + 1 < argc) {
            peerUid = static_cast<uid_t>(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        args.push_back(argv[i]);
    }
    if (mode == "serve" && !args.empty()) return usage();
    return serve(mode == "run", args, peerUid);
}
