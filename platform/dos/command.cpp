// The command interpreter: parses a DOS command line itself and starts the
// program with posix_spawn. No shell ever sees the line, so ";", "&", "$"
// and back-quotes in a game's name are plain characters.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dos {

using namespace detail;

// One batch file being run. As on DOS, a line naming another batch file
// goes on in that file and drops the rest of its own; "call" runs it and
// comes back, a frame per file, each with the output its commands inherit.
struct BatchRun {
    struct Frame {
        std::deque<std::string> lines;
        int outFd = -1; // owned
    };
    std::vector<Frame> frames;
    int result = 0;
    // batch files entered since a program last started: a file that names
    // itself and runs nothing must end, not spin
    int enteredSinceProgram = 0;
    ~BatchRun() {
        for (Frame& f : frames)
            if (f.outFd >= 0) close(f.outFd);
    }
};

namespace {

struct Word {
    std::string text;
    bool quoted = false;
};

struct Command {
    std::vector<Word> words;
    bool redirect = false, append = false;
    std::string target;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads one word at i: blanks end it, double quotes keep blanks, an unquoted
// '>' ends it too.
bool readWord(const std::string& s, size_t& i, Word& w) {
    while (i < s.size() && isBlank(s[i]))
        ++i;
    if (i >= s.size() || s[i] == '>') return false;
    w = Word();
    bool inQuote = false;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            inQuote = !inQuote;
            w.quoted = true;
        } else if (!inQuote && (isBlank(c) || c == '>')) {
            break;
        } else {
            w.text += c;
        }
        ++i;
    }
    return true;
}

bool parseCommand(const std::string& line, Command& cmd) {
    size_t i = 0;
    while (i < line.size()) {
        Word w;
        if (readWord(line, i, w)) {
            cmd.words.push_back(w);
            continue;
        }
        if (i >= line.size()) break;
        // '>' or '>>', then the file, with or without a blank before it
        cmd.redirect = true;
        cmd.append = i + 1 < line.size() && line[i + 1] == '>';
        i += cmd.append ? 2 : 1;
        Word file;
        if (!readWord(line, i, file)) return false;
        cmd.target = file.text;
    }
    return true;
}

bool hasDriveLetter(const std::string& w) {
    return w.size() >= 2 && std::isalpha(static_cast<unsigned char>(w[0])) && w[1] == ':';
}

bool looksLikePath(const std::string& w) {
    return w.find('\\') != std::string::npos || hasDriveLetter(w);
}

std::string translatePath(const std::string& w) {
    std::string host;
    if (hostPath(w.c_str(), host) != PathOk) return w;
    if (!w.empty() && (w.back() == '\\' || w.back() == '/') && host.back() != '/') host += '/';
    return host;
}

// Words naming files by DOS path (or by alias or another letter case in the
// current directory) become host paths; other words pass unchanged.
std::string translateWord(const std::string& w) {
    if (w.empty() || w[0] == '-') return w;
    if (w.find_first_of("\\/:") == std::string::npos) {
        std::string m = matchComponent("", w);
        if (!m.empty()) return m;
    }
    if (w.find(';') != std::string::npos) {
        std::string out;
        size_t i = 0;
        while (true) {
            size_t j = w.find(';', i);
            std::string part = w.substr(i, j == std::string::npos ? std::string::npos : j - i);
            out += looksLikePath(part) ? translatePath(part) : part;
            if (j == std::string::npos) break;
            out += ';';
            i = j + 1;
        }
        return out;
    }
    return looksLikePath(w) ? translatePath(w) : w;
}

bool isExecutable(const std::string& host) {
    return isHostFile(host) && access(host.c_str(), X_OK) == 0;
}

bool endsWithNoCase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && equalNoCase(s.substr(s.size() - n), tail);
}

int exitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int waitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return exitStatus(status);
}

} // namespace

int startProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory, int outFd, bool ownGroup) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (ownGroup) {
        // a game can be ended with everything it started
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid;
    int r = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (r != 0) errno = r;
    return r == 0 ? pid : -1;
}

namespace {

int spawnWait(const std::string& program, const std::vector<std::string>& args, int outFd) {
    pid_t pid = startProgram(program, args, "", outFd, false);
    return pid > 0 ? waitChild(pid) : -1;
}

// Runs a built-in or a batch file with our own output sent to the file.
template <typename Fn> int withOutput(int outFd, Fn fn) {
    if (outFd < 0) return fn();
    std::fflush(stdout);
    std::fflush(stderr);
    int saved1 = dup(1), saved2 = dup(2);
    dup2(outFd, 1);
    dup2(outFd, 2);
    int r = fn();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved1, 1);
    dup2(saved2, 2);
    close(saved1);
    close(saved2);
    return r;
}

bool readBatchLines(const std::string& host, std::deque<std::string>& lines) {
    FILE* fp = std::fopen(host.c_str(), "rb");
    if (!fp) return false;
    std::string line;
    int c;
    while ((c = std::fgetc(fp)) != EOF && c != 0x1A) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(fp);
    return true;
}

int builtinCopy(const std::vector<Word>& words) {
    std::vector<std::string> names;
    bool overwrite = false;
    for (size_t i = 1; i < words.size(); ++i) {
        if (!words[i].quoted && equalNoCase(words[i].text, "/Y"))
            overwrite = true;
        else if (!words[i].quoted && equalNoCase(words[i].text, "/-Y"))
            overwrite = false;
        else
            names.push_back(words[i].text);
    }
    if (names.empty() || names.size() > 2) {
        std::fprintf(stderr, "Required parameter missing\n");
        return 1;
    }
    std::string to = names.size() == 2 ? names[1] : ".";
    if (copyFile(names[0].c_str(), to.c_str(), overwrite) != 0) return 1;
    std::printf("        1 file(s) copied\n");
    return 0;
}

int builtinUnzip(const std::vector<Word>& words) {
    bool keep = false, newer = false;
    std::vector<std::string> names;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& t = words[i].text;
        if (!words[i].quoted && t.size() == 2 && (t[0] == '/' || t[0] == '-')) {
            char o = static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])));
            if (o == 'd') keep = true;
            if (o == 'n') newer = true;
            continue;
        }
        names.push_back(t);
    }
    if (names.empty()) {
        std::fprintf(stderr, "No zip file specified\n");
        return 1;
    }
    std::string here = currentDirectory();
    if (names.size() > 1 && changeDirectory(names[1].c_str()) != 0) {
        std::fprintf(stderr, "Cannot enter %s\n", names[1].c_str());
        return 1;
    }
    std::string archive = names[0];
    if (!fileExists(archive.c_str()) && !endsWithNoCase(archive, ".zip")) archive += ".zip";
    int r = unzipArchive(archive.c_str(), keep, newer);
    if (names.size() > 1) changeDirectory(here.c_str());
    return r;
}

int interactiveShell() {
    const char* shell = std::getenv("SHELL");
    std::string program = shell && *shell ? shell : "/bin/sh";
    return spawnWait(program, {}, -1);
}

} // namespace

std::string quoteWord(const std::string& word) {
    // the grammar has no escape: a double quote inside cannot be written
    if (word.find('"') != std::string::npos) return "";
    bool plain = !word.empty() && word.find_first_of(" \t\r\n>") == std::string::npos;
    return plain ? word : "\"" + word + "\"";
}

std::vector<std::string> splitWords(const char* commandLine) {
    Command cmd;
    parseCommand(commandLine ? commandLine : "", cmd);
    std::vector<std::string> out;
    for (const Word& w : cmd.words)
        out.push_back(w.text);
    return out;
}

int resolveProgram(const std::string& word, std::string& hostProgram) {
    std::string host;
    if (hostPath(word.c_str(), host) != PathOk) return -1;
    if (isExecutable(host) || (isHostFile(host) && endsWithNoCase(host, ".bat"))) {
        hostProgram = host;
        return 0;
    }
    if (word.find_first_of("\\/:") != std::string::npos) return -1;
    // a bare name: the directories of PATH, as DOS searches them
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin:/usr/games";
    size_t i = 0;
    while (i <= dirs.size()) {
        size_t j = dirs.find(':', i);
        if (j == std::string::npos) j = dirs.size();
        std::string dir = dirs.substr(i, j - i);
        i = j + 1;
        if (dir.empty()) continue;
        std::string candidate = joinHost(dir, word);
        if (!isExecutable(candidate) &&
            (endsWithNoCase(word, ".exe") || endsWithNoCase(word, ".com") ||
             endsWithNoCase(word, ".bat")))
            candidate = joinHost(dir, word.substr(0, word.size() - 4));
        if (isExecutable(candidate)) {
            hostProgram = candidate;
            return 0;
        }
    }
    return -1;
}

namespace {

// Runs a parsed command: a built-in or a batch line here, a program started
// (its pid in proc). The output goes to the command's own redirection, else
// to inheritedOut. 1 when a program runs, 0 when done (result set), -1 for a
// bad redirection.
int startParsed(const Command& cmd, int inheritedOut, CommandProcess& proc, int& result,
                BatchRun* batch);

// How deep "call" nests, and how many batch files may follow each other
// without starting a program.
constexpr size_t kMaxBatchFrames = 16;
constexpr int kMaxBatchesWithoutProgram = 16;

// Goes on with a batch file's lines until one of them starts a program
// (true) or none is left (false, proc finished).
bool advanceBatch(CommandProcess& proc) {
    BatchRun& b = *proc.batch;
    while (!b.frames.empty()) {
        BatchRun::Frame& top = b.frames.back();
        if (top.lines.empty()) {
            if (top.outFd >= 0) close(top.outFd);
            b.frames.pop_back();
            continue;
        }
        std::string l = top.lines.front();
        top.lines.pop_front();
        int outFd = top.outFd;
        size_t first = l.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        l = l.substr(first);
        if (l[0] == '@') l = l.substr(1);
        std::string word = upper(l.substr(0, l.find_first_of(" \t")));
        if (word.empty() || word == "REM") continue;
        if (word == "ECHO") {
            std::string rest = l.size() > 4 ? l.substr(5) : "";
            std::string u = upper(rest);
            if (u != "OFF" && u != "ON")
                withOutput(outFd, [&] { return std::printf("%s\n", rest.c_str()); });
            continue;
        }
        Command cmd;
        int result = -1;
        if (parseCommand(l, cmd) && startParsed(cmd, outFd, proc, result, &b) == 1) return true;
        b.result = result;
    }
    int result = b.result;
    proc.batch.reset();
    proc.finished = true;
    proc.status = result;
    return false;
}

int startParsed(const Command& given, int inheritedOut, CommandProcess& proc, int& result,
                BatchRun* batch) {
    result = 0;
    Command cmd = given;
    bool call = !cmd.words.empty() && upper(cmd.words[0].text) == "CALL";
    if (call) cmd.words.erase(cmd.words.begin());
    if (cmd.words.empty()) return 0;
    int ownOut = -1;
    if (cmd.redirect) {
        result = -1;
        std::string host;
        if (hostPath(cmd.target.c_str(), host) != PathOk) return -1;
        ownOut = open(host.c_str(),
                      O_WRONLY | O_CREAT | O_CLOEXEC | (cmd.append ? O_APPEND : O_TRUNC), 0666);
        if (ownOut < 0) return -1;
        result = 0;
    }
    int outFd = ownOut >= 0 ? ownOut : inheritedOut;
    std::string name = upper(cmd.words[0].text);
    bool started = false;
    if (name == "COPY") {
        result = withOutput(outFd, [&] { return builtinCopy(cmd.words); });
    } else if (name == "PKUNZIP" || name == "PKUNZIP.EXE") {
        result = withOutput(outFd, [&] { return builtinUnzip(cmd.words); });
    } else if (name == "COMMAND.COM" || name == "COMMAND") {
        result = interactiveShell();
    } else {
        std::string program;
        if (resolveProgram(cmd.words[0].text, program) != 0) {
            result = -1;
        } else if (endsWithNoCase(program, ".bat")) {
            BatchRun::Frame frame;
            bool chain = batch && !call;
            if (batch && (++batch->enteredSinceProgram > kMaxBatchesWithoutProgram ||
                          (call && batch->frames.size() >= kMaxBatchFrames))) {
                result = -1; // a batch file that only names batch files
            } else if (!readBatchLines(program, frame.lines)) {
                result = -1;
            } else {
                // the batch file's own output stays open for its lines
                frame.outFd = outFd >= 0 ? fcntl(outFd, F_DUPFD_CLOEXEC, 0) : -1;
                if (!batch) {
                    proc.batch = std::make_shared<BatchRun>();
                    batch = proc.batch.get();
                }
                if (chain) {
                    // the named file takes the place of the rest of this one
                    BatchRun::Frame& top = batch->frames.back();
                    if (top.outFd >= 0) close(top.outFd);
                    top = std::move(frame);
                } else {
                    batch->frames.push_back(std::move(frame));
                }
                if (ownOut >= 0) close(ownOut);
                if (proc.batch && batch == proc.batch.get() && batch->frames.size() == 1 &&
                    !chain) {
                    // the outermost batch file: run up to its first program
                    bool running = advanceBatch(proc);
                    result = running ? 0 : proc.status;
                    return running ? 1 : 0;
                }
                return 0; // a batch file named in a batch file: its lines come next
            }
        } else {
            std::vector<std::string> args;
            for (size_t i = 1; i < cmd.words.size(); ++i)
                args.push_back(translateWord(cmd.words[i].text));
            proc.pid = startProgram(program, args, "", outFd, true);
            started = proc.pid > 0;
            if (!started) result = -1;
            if (started && batch) batch->enteredSinceProgram = 0;
        }
    }
    if (ownOut >= 0) close(ownOut);
    return started ? 1 : 0;
}

} // namespace

int startCommand(const char* commandLine, CommandProcess& proc) {
    proc = CommandProcess();
    Command cmd;
    if (!parseCommand(commandLine ? commandLine : "", cmd)) return -1;
    int result = 0;
    int r = startParsed(cmd, -1, proc, result, nullptr);
    if (r < 0) return -1;
    if (r == 0 && !proc.finished) {
        proc.finished = true;
        proc.status = result;
    }
    return r;
}

namespace {

// A file of no name: what runs in here, or a batch file, writes its output
// there, and it is read afterwards.
int anonymousFile() {
    int fd = open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    char name[] = P_tmpdir "/tlvXXXXXX";
    fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0) unlink(name);
    return fd;
}

bool isBuiltin(const std::string& word) {
    std::string name = upper(word);
    return name == "COPY" || name == "PKUNZIP" || name == "PKUNZIP.EXE" || name == "COMMAND.COM" ||
           name == "COMMAND";
}

} // namespace

File* openCommandOutput(const char* commandLine, CommandProcess& proc) {
    proc = CommandProcess();
    proc.finished = true;
    proc.status = -1;
    Command cmd;
    if (!parseCommand(commandLine ? commandLine : "", cmd) || cmd.words.empty()) return nullptr;
    std::string program;
    bool builtin = isBuiltin(cmd.words[0].text);
    if (!builtin && resolveProgram(cmd.words[0].text, program) != 0) return nullptr;
    // One program is read through a pipe while it runs. A batch file goes on
    // only while it is waited for, so it runs to its end into a file first.
    bool stream = !builtin && !cmd.redirect && !endsWithNoCase(program, ".bat");
    int readFd = -1, writeFd = -1;
    if (stream) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
        // room for a good stretch of a listing while its reader is busy
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        readFd = fds[0];
        writeFd = fds[1];
    } else {
        readFd = writeFd = anonymousFile();
        if (readFd < 0) return nullptr;
    }
    proc = CommandProcess();
    int result = 0;
    int r = startParsed(cmd, writeFd, proc, result, nullptr);
    if (stream) close(writeFd);
    if (r == 0 && !proc.finished) {
        proc.finished = true;
        proc.status = result;
    }
    if (r < 0 || (stream && r != 1)) {
        close(readFd);
        proc.finished = true;
        if (r < 0 || proc.status == 0) proc.status = -1;
        return nullptr;
    }
    if (!stream) {
        commandFinished(proc, true);
        lseek(readFd, 0, SEEK_SET);
    }
    return fileFromDescriptor(readFd, stream ? proc.pid : -1);
}

int closeCommandOutput(File* output, CommandProcess& proc) {
    // a program still writing ends on its broken pipe
    if (output) fileClose(output);
    commandFinished(proc, true);
    return proc.status;
}

bool commandFinished(CommandProcess& proc, bool block) {
    while (!proc.finished) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(proc.pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return false;
        int result = r < 0 ? -1 : exitStatus(status);
        if (!proc.batch) {
            proc.finished = true;
            proc.status = result;
            break;
        }
        proc.batch->result = result;
        if (advanceBatch(proc) && !block) return false; // the batch file's next program runs
    }
    return true;
}

void signalCommand(CommandProcess& proc, int signal) {
    if (proc.batch) {
        for (BatchRun::Frame& f : proc.batch->frames)
            if (f.outFd >= 0) close(f.outFd);
        proc.batch->frames.clear();
    }
    if (!proc.finished && proc.pid > 0) kill(-proc.pid, signal);
}

void endCommand(CommandProcess& proc, int graceMilliseconds) {
    if (proc.finished || proc.pid <= 0) return;
    signalCommand(proc, SIGTERM);
    for (int waited = 0; !commandFinished(proc, false); waited += 10) {
        if (waited >= graceMilliseconds) {
            signalCommand(proc, SIGKILL);
            commandFinished(proc, true);
            return;
        }
        usleep(10000);
    }
}

int runCommand(const char* commandLine) {
    CommandProcess proc;
    if (startCommand(commandLine, proc) < 0) return -1;
    commandFinished(proc, true);
    return proc.status;
}

namespace {

struct CopySource {
    int fd;
};

bool copyInto(int out, void* context) {
    int in = static_cast<CopySource*>(context)->fd;
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        for (ssize_t put = 0; put < n;) {
            ssize_t w = write(out, buf + put, static_cast<size_t>(n - put));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return false;
            }
            put += w;
        }
    }
}

} // namespace

int copyFile(const char* from, const char* to, bool overwrite) {
    std::string src, dst;
    if (hostPath(from, src) != PathOk || hostPath(to, dst) != PathOk) return -1;
    if (!isHostFile(src)) {
        std::fprintf(stderr, "File not found - %s\n", from);
        return -1;
    }
    std::string t = to;
    std::string other; // a file of another letter case, which the copy replaces
    if (isHostDirectory(dst) || (!t.empty() && (t.back() == '\\' || t.back() == '/'))) {
        dst = joinHost(dst, src.substr(src.find_last_of('/') + 1));
    } else {
        // the copy has the name as written: on Linux "pacman.zip" is not "PACMAN.ZIP"
        std::string written = t.substr(t.find_last_of("\\/:") + 1);
        size_t slash = dst.find_last_of('/');
        std::string found = dst.substr(slash + 1);
        if (found != written && equalNoCase(found, written)) {
            other = dst;
            dst = dst.substr(0, slash + 1) + written;
        }
    }
    struct stat ss, ds;
    stat(src.c_str(), &ss);
    const std::string& present = other.empty() ? dst : other;
    if (stat(present.c_str(), &ds) == 0) {
        if (ss.st_dev == ds.st_dev && ss.st_ino == ds.st_ino) {
            std::fprintf(stderr, "File cannot be copied onto itself\n");
            return -1;
        }
        if (!overwrite) {
            // nothing here can ask, so nothing is overwritten unasked
            std::fprintf(stderr, "%s exists; not overwritten without /Y\n", to);
            return -1;
        }
    }
    CopySource in{open(src.c_str(), O_RDONLY | O_CLOEXEC)};
    // a cut copy must never stand under the final name: written beside it, then renamed
    if (in.fd < 0 || detail::replaceHostFile(dst, copyInto, &in) != 0) {
        std::string why = std::strerror(errno);
        if (in.fd >= 0) close(in.fd);
        std::fprintf(stderr, "Cannot copy %s to %s: %s\n", from, to, why.c_str());
        return -1;
    }
    close(in.fd);
    if (!other.empty()) unlink(other.c_str());
    struct timeval times[2] = {{ss.st_atime, 0}, {ss.st_mtime, 0}};
    utimes(dst.c_str(), times); // DOS copy keeps the file's date
    return 0;
}

} // namespace dos
