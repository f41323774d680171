// DOS file handles over host files: text and binary mode, and the file
// operations by DOS path.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace dos {

using namespace detail;

struct File {
    FILE* fp = nullptr;
    bool text = true;
    bool ctrlZ = false;   // a text read met Ctrl-Z: the end of the file
    bool pipe = false;    // a pipe, FIFO or device: read past the stream's buffer
    int child = -1;       // the program writing the pipe
    char* line = nullptr; // fileGetLine's buffer on a pipe
    size_t lineRoom = 0;
    // fileGetLine reads ahead in blocks. The stream itself stands at the end
    // of what was read; every other operation first gives back what is left.
    std::vector<char> block;
    size_t at = 0, end = 0;
    size_t ctrlZAt = 0;   // the first Ctrl-Z read ahead, or kNoCtrlZ
    bool ahead = false;   // the block holds what was read ahead
    bool pastEnd = false; // a line read looked beyond the end of the file
};

namespace {

constexpr int kCtrlZ = 0x1A;

mode_t currentUmask() {
    mode_t m = umask(0);
    umask(m);
    return m;
}
constexpr size_t kNoCtrlZ = static_cast<size_t>(-1);

int rawGet(File* f) {
    return getc_unlocked(f->fp);
}

// Whether a program has ended; it stays to be waited for.
bool childEnded(int pid) {
    siginfo_t info = {};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The stream to where the reader stands: the bytes read ahead go back.
void settle(File* f) {
    if (!f->ahead) return;
    long back = static_cast<long>(f->end - f->at);
    // a seek also forgets an end of file met only by reading ahead
    if (back || !f->pastEnd) std::fseek(f->fp, -back, SEEK_CUR);
    f->at = f->end = 0;
    f->ahead = f->pastEnd = false;
}

} // namespace

File* fileOpen(const char* dosPath, const char* mode) {
    std::string m = mode ? mode : "r";
    bool binary = m.find('b') != std::string::npos;
    std::string hostMode;
    for (char c : m)
        if (c == 'r' || c == 'w' || c == 'a' || c == '+') hostMode += c;
    if (hostMode.empty() || (hostMode[0] != 'r' && hostMode[0] != 'w' && hostMode[0] != 'a'))
        return nullptr;
    hostMode += 'e'; // the programs we start get none of our files
    std::string host;
    if (hostPath(dosPath, host) != PathOk) return nullptr;
    if (isHostDirectory(host)) { // DOS opens no directory
        errno = EISDIR;
        return nullptr;
    }
    FILE* fp = std::fopen(host.c_str(), hostMode.c_str());
    if (!fp) return nullptr;
    File* f = new File;
    f->fp = fp;
    f->text = !binary;
    struct stat st;
    bool reading = hostMode == "re";
    if (reading && fstat(fileno(fp), &st) == 0 && !S_ISREG(st.st_mode)) {
        // a FIFO or a device cannot give back what was read ahead: nothing
        // is read beyond what is asked for
        setvbuf(fp, nullptr, _IONBF, 0);
        f->pipe = true;
    }
    return f;
}

namespace {

const char* modeKind(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

} // namespace

std::string detail::hostKind(const std::string& host, bool followLinks) {
    struct stat st;
    if ((followLinks ? stat(host.c_str(), &st) : lstat(host.c_str(), &st)) != 0) return "";
    return modeKind(st.st_mode);
}

std::string fileKind(const char* dosPath, bool followLinks) {
    std::string host;
    return hostPath(dosPath, host) == PathOk ? hostKind(host, followLinks) : "";
}

File* fileOpenPlain(const char* dosPath, const char* mode, long maxBytes, std::string& why) {
    why.clear();
    std::string host;
    if (hostPath(dosPath, host) != PathOk) {
        why = "no such drive";
        return nullptr;
    }
    // without waiting: a FIFO with no writer would hold an open for ever
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) st.st_mode = 0; // nothing to read: no plain file
    if (!S_ISREG(st.st_mode)) {
        why = std::string("is ") + modeKind(st.st_mode) + ", not a file";
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    if (st.st_size > maxBytes) {
        why = "is larger than " + std::to_string(maxBytes / kMegabyte) + " MB";
        close(fd);
        errno = EFBIG;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool binary = mode && std::strchr(mode, 'b');
    FILE* fp = fdopen(fd, "r");
    if (!fp) {
        why = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    File* f = new File;
    f->fp = fp;
    f->text = !binary;
    return f;
}

File* detail::fileFromDescriptor(int fd, int child) {
    FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    File* f = new File;
    f->fp = fp;
    f->text = false;
    f->child = child;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        // nothing is kept in the stream's buffer, so fileReadSome may read
        // the pipe itself
        setvbuf(fp, nullptr, _IONBF, 0);
        f->pipe = true;
    }
    return f;
}

int fileClose(File* f) {
    if (!f) return -1;
    int r = std::fclose(f->fp);
    std::free(f->line);
    delete f;
    return r == 0 ? 0 : -1;
}

int fileGetc(File* f) {
    settle(f);
    if (!f->text) return rawGet(f);
    if (f->ctrlZ) return EOF;
    int c = rawGet(f);
    if (c == kCtrlZ) {
        f->ctrlZ = true;
        return EOF;
    }
    if (c == '\r') {
        int n = rawGet(f);
        if (n == '\n') return '\n';
        if (n != EOF) ungetc(n, f->fp);
    }
    return c;
}

int filePutc(int c, File* f) {
    settle(f);
    if (f->text && c == '\n' && putc_unlocked('\r', f->fp) == EOF) return EOF;
    return putc_unlocked(c, f->fp);
}

size_t fileRead(void* buffer, size_t size, size_t count, File* f) {
    settle(f);
    if (!f->text) return std::fread(buffer, size, count, f->fp);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t total = size * count, got = 0;
    while (got < total) {
        int c = fileGetc(f);
        if (c == EOF) break;
        out[got++] = static_cast<unsigned char>(c);
    }
    return size ? got / size : 0;
}

long fileReadSome(void* buffer, size_t room, File* f) {
    if (!f->pipe) {
        size_t n = fileRead(buffer, 1, room, f);
        return n == 0 && std::ferror(f->fp) ? -1 : static_cast<long>(n);
    }
    int fd = fileno(f->fp);
    int size = fcntl(fd, F_GETPIPE_SZ);
    size_t enough = std::min(room, static_cast<size_t>(size > 0 ? size / 2 : 32768));
    // Up to 20 naps of a millisecond while the pipe fills. Asleep, the reader is
    // not on the pipe's queue, so the writer's small writes wake nobody.
    for (int naps = 0; naps < 20; ++naps) {
        int ready = 0;
        if (ioctl(fd, FIONREAD, &ready) != 0 || static_cast<size_t>(ready) >= enough) break;
        struct pollfd p = {fd, POLLIN, 0};
        if (ready == 0) {
            // nothing yet: wait for the first bytes, or the end. A process the
            // program left behind may hold the pipe open: the program's own
            // end is the end.
            int got;
            while ((got = poll(&p, 1, f->child > 0 ? 50 : -1)) <= 0) {
                if (got < 0 && errno != EINTR) break;
                if (got == 0 && childEnded(f->child) &&
                    (ioctl(fd, FIONREAD, &ready) != 0 || ready == 0))
                    return 0;
            }
            if (!(p.revents & POLLIN)) break;
            continue;
        }
        if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) break; // the writer has finished
        struct timespec nap = {0, 1000000};
        nanosleep(&nap, nullptr);
    }
    ssize_t n;
    do {
        n = read(fd, buffer, room);
    } while (n < 0 && errno == EINTR);
    return n;
}

size_t fileWrite(const void* buffer, size_t size, size_t count, File* f) {
    settle(f);
    if (!f->text) return std::fwrite(buffer, size, count, f->fp);
    // the runs between line feeds as they are, each line feed as CR LF
    const char* in = static_cast<const char*>(buffer);
    size_t total = size * count, put = 0;
    while (put < total) {
        const void* lf = std::memchr(in + put, '\n', total - put);
        size_t run = (lf ? static_cast<const char*>(lf) : in + total) - (in + put);
        size_t wrote = std::fwrite(in + put, 1, run, f->fp);
        put += wrote;
        if (wrote < run || put == total) break;
        if (std::fwrite("\r\n", 1, 2, f->fp) < 2) break;
        ++put;
    }
    return size ? put / size : 0;
}

char* fileGets(char* buffer, int n, File* f) {
    settle(f);
    if (n <= 0) return nullptr;
    int i = 0;
    while (i < n - 1) {
        int c = fileGetc(f);
        if (c == EOF) break;
        buffer[i++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[i] = 0;
    return i ? buffer : nullptr;
}

namespace {

// A line's bytes as fileGetLine gives them: Ctrl-Z, CR LF and a CR at the
// end are dealt with as a read byte by byte deals with them, and used is
// where such a read would stop (just past a Ctrl-Z).
bool finishLine(File* f, char* raw, size_t len, size_t& kept, size_t& used, bool mayHoldCtrlZ) {
    used = len;
    if (f->text) {
        if (const void* z = mayHoldCtrlZ ? std::memchr(raw, kCtrlZ, len) : nullptr) {
            len = static_cast<const char*>(z) - raw;
            used = len + 1;
            f->ctrlZ = true;
            if (len == 0) return false;
        } else if (len >= 2 && raw[len - 1] == '\n' && raw[len - 2] == '\r') {
            --len; // CR LF reads as LF
            raw[len - 1] = '\n';
        }
    }
    if (len && raw[len - 1] == '\n') --len;
    if (len && raw[len - 1] == '\r') --len;
    kept = len;
    return true;
}

// A pipe cannot give back what was read ahead: a line at a time from the
// stream's own buffer.
bool pipeLine(File* f, std::string_view& line) {
    ssize_t n = getline(&f->line, &f->lineRoom, f->fp);
    if (n < 0) return false;
    size_t kept = 0, used = 0;
    bool got = finishLine(f, f->line, static_cast<size_t>(n), kept, used, true);
    if (used < static_cast<size_t>(n)) std::fseek(f->fp, static_cast<long>(used - n), SEEK_CUR);
    line = std::string_view(f->line, kept);
    return got;
}

} // namespace

bool fileGetLineView(File* f, std::string_view& line) {
    line = {};
    if (f->text && f->ctrlZ) return false;
    if (f->pipe) return pipeLine(f, line);
    constexpr size_t kBlock = 1 << 16;
    if (!f->ahead) {
        // what the stream holds already comes first
        if (f->block.empty()) f->block.resize(kBlock);
        f->at = f->end = 0;
        f->ctrlZAt = kNoCtrlZ;
        f->ahead = true;
        f->pastEnd = false;
    }
    const char* nl;
    size_t from = f->at; // the search goes on where the last one stopped
    for (;;) {
        // in text, a Ctrl-Z read ahead ends the last line
        bool z = f->text && f->ctrlZAt != kNoCtrlZ;
        size_t stop = z ? f->ctrlZAt + 1 : f->end;
        nl = static_cast<const char*>(std::memchr(f->block.data() + from, '\n', stop - from));
        if (nl || z || f->pastEnd) {
            if (!nl && z) nl = f->block.data() + f->ctrlZAt;
            break;
        }
        // the part line moves to the front, and the block grows for a long line
        size_t part = f->end - f->at;
        std::memmove(f->block.data(), f->block.data() + f->at, part);
        f->at = 0;
        f->end = part;
        if (f->block.size() - part < kBlock / 2) f->block.resize(f->block.size() * 2);
        from = part;
        size_t n = std::fread(f->block.data() + part, 1, f->block.size() - part, f->fp);
        f->end += n;
        if (n == 0) f->pastEnd = true;
        if (const void* z = f->text ? std::memchr(f->block.data() + part, kCtrlZ, n) : nullptr)
            f->ctrlZAt = static_cast<const char*>(z) - f->block.data();
    }
    char* raw = f->block.data() + f->at;
    size_t len = nl ? static_cast<size_t>(nl + 1 - raw) : f->end - f->at;
    if (len == 0) return false;
    size_t kept = 0, used = 0;
    bool got = finishLine(f, raw, len, kept, used, f->text && f->ctrlZAt != kNoCtrlZ);
    f->at += used;
    line = std::string_view(raw, kept);
    return got;
}

bool fileGetLine(File* f, std::string& line) {
    std::string_view view;
    bool got = fileGetLineView(f, view);
    line.assign(view.data(), view.size());
    return got;
}

int filePuts(const char* text, File* f) {
    size_t n = std::strlen(text);
    return fileWrite(text, 1, n, f) == n ? 0 : EOF;
}

int filePrintf(File* f, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(ap);
        return -1;
    }
    std::string text;
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, n);
    } else {
        text.resize(n + 1);
        std::vsnprintf(text.data(), text.size(), format, ap);
        text.resize(n);
    }
    va_end(ap);
    return fileWrite(text.data(), 1, text.size(), f) == text.size() ? n : -1;
}

int fileSeek(File* f, long offset, int whence) {
    settle(f);
    f->ctrlZ = false;
    return std::fseek(f->fp, offset, whence) == 0 ? 0 : -1;
}

long fileTell(File* f) {
    long at = std::ftell(f->fp);
    return at < 0 ? at : at - static_cast<long>(f->end - f->at);
}

long fileLength(File* f) {
    settle(f);
    std::fflush(f->fp);
    struct stat st;
    if (fstat(fileno(f->fp), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool fileEof(File* f) {
    if (f->ahead && (f->at < f->end || !f->pastEnd)) return f->ctrlZ;
    return f->ctrlZ || std::feof(f->fp);
}

int fileFlush(File* f) {
    settle(f);
    return std::fflush(f->fp) == 0 ? 0 : -1;
}

int fileStartSync(File* f) {
    settle(f);
    if (std::fflush(f->fp) != 0) return -1;
    // only a start: fileSync still forces the contents and the file's size
    sync_file_range(fileno(f->fp), 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
}

int fileSync(File* f) {
    settle(f);
    if (std::fflush(f->fp) != 0) return -1;
    return fsync(fileno(f->fp)) == 0 ? 0 : -1;
}

bool fileExists(const char* dosPath) {
    std::string host;
    struct stat st;
    return hostPath(dosPath, host) == PathOk && stat(host.c_str(), &st) == 0;
}

bool directoryExists(const char* dosPath) {
    std::string host;
    return hostPath(dosPath, host) == PathOk && isHostDirectory(host);
}

int fileDelete(const char* dosPath) {
    std::string host;
    if (hostPath(dosPath, host) != PathOk || isHostDirectory(host)) return -1;
    return unlink(host.c_str()) == 0 ? 0 : -1;
}

int fileRename(const char* from, const char* to) {
    std::string a, b;
    if (hostPath(from, a) != PathOk || hostPath(to, b) != PathOk) return -1;
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0 ? 0 : -1;
}

int fileReplace(const char* from, const char* to) {
    std::string a;
    if (hostPath(from, a) != PathOk) return -1;
    int fd = open(a.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    int synced = fsync(fd);
    close(fd);
    if (synced != 0) return -1;
    return fileReplaceSynced({{from, to}});
}

int fileReplaceSynced(const std::vector<std::pair<std::string, std::string>>& moves) {
    std::vector<std::string> dirs;
    for (const auto& [from, to] : moves) {
        std::string a, b;
        if (hostPath(from.c_str(), a) != PathOk || hostPath(to.c_str(), b) != PathOk ||
            std::rename(a.c_str(), b.c_str()) != 0)
            return -1;
        std::string dir = b.substr(0, b.find_last_of('/') + 1);
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
    }
    // the directory entries must reach the disk too, once for each directory
    for (const std::string& dir : dirs) {
        int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) {
            fsync(dfd);
            close(dfd);
        }
    }
    return 0;
}

bool readWholeFile(const char* dosPath, std::string& bytes, long maxBytes) {
    std::string why;
    return readWholeFile(dosPath, bytes, maxBytes, why);
}

bool readWholeFile(const char* dosPath, std::string& bytes, long maxBytes, std::string& why) {
    bytes.clear();
    File* f = fileOpenPlain(dosPath, "rb", maxBytes, why);
    if (!f) return false;
    long len = fileLength(f);
    bytes.resize(len > 0 ? static_cast<size_t>(len) : 0);
    size_t n = bytes.empty() ? 0 : fileRead(bytes.data(), 1, bytes.size(), f);
    bytes.resize(n);
    fileClose(f);
    return true;
}

namespace {

constexpr char kPartMark[] = ".tlvpart.";
constexpr size_t kPartMarkLength = sizeof kPartMark - 1;

std::mutex sweptMutex;
std::set<std::string> sweptDirectories;

// A temporary file for a copy (".NAME.tlvpart.XXXXXX"), made, locked for the
// whole copy, and still there (a sweep between its making and its lock
// would have removed it). -1 with errno when it cannot be made.
int makeLockedPart(std::string& temp, const std::string& prefix) {
    for (int tries = 0; tries < 8; ++tries) {
        temp = prefix + kPartMark + "XXXXXX";
        int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // where the file system has no locks no sweep can take it either
        if (flock(fd, LOCK_EX) != 0 && errno != EINTR) return fd;
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

bool detail::isPartName(const std::string& name) {
    // ".", at least one character of the name, the mark, six of mkostemp's letters
    if (name.size() < 1 + 1 + kPartMarkLength + 6 || name[0] != '.') return false;
    size_t mark = name.size() - 6 - kPartMarkLength;
    if (name.compare(mark, kPartMarkLength, kPartMark) != 0) return false;
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

int detail::removeStaleParts(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (struct dirent* e = readdir(d)) {
        if (!isPartName(e->d_name)) continue;
        // only a plain file no running copy holds: its copy was killed
        int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            unlinkat(dirfd(d), e->d_name, 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(d);
    return removed;
}

int detail::replaceHostFile(const std::string& host, bool (*fill)(int fd, void* context),
                            void* context, unsigned mode) {
    size_t slash = host.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : host.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
    {
        // what a killed copy left here goes, once a run for each directory
        std::lock_guard<std::mutex> hold(sweptMutex);
        if (sweptDirectories.insert(dir).second) removeStaleParts(dir);
    }
    // a hidden name: a file search never takes a copy cut short for a game
    std::string temp;
    int fd = makeLockedPart(temp, (slash == std::string::npos ? "" : dir) + "." + base);
    if (fd < 0) return -1;
    fchmod(fd, static_cast<mode_t>(mode) & ~currentUmask());
    bool ok = fill(fd, context);
    int saved = ok ? 0 : errno;
    if (ok && fsync(fd) != 0) {
        ok = false;
        saved = errno;
    }
    // renamed (or removed) while still locked, so no sweep takes it first;
    // after fsync the close has nothing left to write
    if (ok && std::rename(temp.c_str(), host.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) unlink(temp.c_str());
    close(fd);
    if (!ok) {
        errno = saved ? saved : EIO;
        return -1;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 0;
}

std::string temporarySibling(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    size_t dot = path.find_last_of('.');
    bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? path.substr(0, dot) : path) + ".$$$";
}

int writeWholeFile(const char* dosPath, const std::string& bytes, bool text) {
    std::string temp = temporarySibling(dosPath);
    File* f = fileOpen(temp.c_str(), text ? "w" : "wb");
    if (!f) return -1;
    // the first failure's reason is the one kept for lastErrorText
    int why = 0;
    if (fileWrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) why = errno;
    if (fileSync(f) != 0 && !why) why = errno;
    if (fileClose(f) != 0 && !why) why = errno;
    if (why || fileReplaceSynced({{temp, dosPath}}) != 0) {
        if (!why) why = errno;
        fileDelete(temp.c_str());
        errno = why;
        return -2;
    }
    return 0;
}

int makeDirectory(const char* dosPath) {
    std::string host;
    if (hostPath(dosPath, host) != PathOk) return -1;
    return mkdir(host.c_str(), 0777) == 0 ? 0 : -1;
}

int removeDirectory(const char* dosPath) {
    std::string host;
    if (hostPath(dosPath, host) != PathOk) return -1;
    return rmdir(host.c_str()) == 0 ? 0 : -1;
}

int fileDateTime(const char* dosPath, uint16_t& date, uint16_t& time) {
    std::string host;
    struct stat st;
    if (hostPath(dosPath, host) != PathOk || stat(host.c_str(), &st) != 0) return -1;
    packDosTime(st.st_mtime, date, time);
    return 0;
}

int fileStamp(const char* dosPath, std::string& stamp) {
    stamp.clear();
    std::string host;
    struct stat st;
    if (hostPath(dosPath, host) != PathOk || stat(host.c_str(), &st) != 0) return -1;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%llu:%llu:%lld:%lld.%09ld:%lld.%09ld",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                  static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
    stamp = buf;
    timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // the entries' time, as the listings keep them by
    return st.st_mtim.tv_sec + 3 > now.tv_sec ? 1 : 0;
}

int diskFree(char drive, DiskSpace& space) {
    std::string path;
    if (drive) {
        char letter[3] = {drive, ':', 0};
        if (hostPath(letter, path) != PathOk) return -1;
    } else {
        path = ".";
    }
    struct statvfs vs;
    if (statvfs(path.c_str(), &vs) != 0) {
        criticalErrorRaise();
        return -1;
    }
    unsigned long unit = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    space.bytesPerSector = 512;
    space.sectorsPerCluster = static_cast<uint32_t>(unit >= 512 ? unit / 512 : 1);
    space.totalClusters = vs.f_blocks;
    space.availableClusters = vs.f_bavail;
    return 0;
}

} // namespace dos
