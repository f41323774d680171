// DOS file handles over host files: text and binary mode, and the file
// operations by DOS path.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

namespace dos {

using namespace detail;

struct File {
    FILE* fp = nullptr;
    bool text = true;
    bool ctrlZ = false;   // a text read met Ctrl-Z: the end of the file
    bool pipe = false;    // a pipe from a program, read past the stream's buffer
    char* line = nullptr; // fileGetLine's buffer
    size_t lineRoom = 0;
};

namespace {

constexpr int kCtrlZ = 0x1A;

int rawGet(File* f) {
    return getc_unlocked(f->fp);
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
    std::string host;
    if (hostPath(dosPath, host) != PathOk) return nullptr;
    if (isHostDirectory(host)) return nullptr; // DOS opens no directory
    FILE* fp = std::fopen(host.c_str(), hostMode.c_str());
    if (!fp) return nullptr;
    File* f = new File;
    f->fp = fp;
    f->text = !binary;
    return f;
}

File* detail::fileFromDescriptor(int fd) {
    FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    File* f = new File;
    f->fp = fp;
    f->text = false;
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
    if (f->text && c == '\n' && putc_unlocked('\r', f->fp) == EOF) return EOF;
    return putc_unlocked(c, f->fp);
}

size_t fileRead(void* buffer, size_t size, size_t count, File* f) {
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
            // nothing yet: wait for the first bytes, or the end
            while (poll(&p, 1, -1) < 0 && errno == EINTR) {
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
    if (!f->text) return std::fwrite(buffer, size, count, f->fp);
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    size_t total = size * count, put = 0;
    for (; put < total; ++put)
        if (filePutc(in[put], f) == EOF) break;
    return size ? put / size : 0;
}

char* fileGets(char* buffer, int n, File* f) {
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

bool fileGetLine(File* f, std::string& line) {
    line.clear();
    if (f->text && f->ctrlZ) return false;
    // a line at a time from the stream's buffer, not a byte at a time
    ssize_t n = getline(&f->line, &f->lineRoom, f->fp);
    if (n < 0) return false;
    char* raw = f->line;
    size_t len = static_cast<size_t>(n);
    if (f->text) {
        if (const void* z = std::memchr(raw, kCtrlZ, len)) {
            // Ctrl-Z ends the file; the stream stands just past it, as a
            // read byte by byte leaves it
            size_t at = static_cast<const char*>(z) - raw;
            std::fseek(f->fp, static_cast<long>(at + 1) - static_cast<long>(len), SEEK_CUR);
            f->ctrlZ = true;
            len = at;
            if (len == 0) return false;
        } else if (len >= 2 && raw[len - 1] == '\n' && raw[len - 2] == '\r') {
            --len; // CR LF reads as LF
            raw[len - 1] = '\n';
        }
    }
    if (len && raw[len - 1] == '\n') --len;
    if (len && raw[len - 1] == '\r') --len;
    line.assign(raw, len);
    return true;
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
    f->ctrlZ = false;
    return std::fseek(f->fp, offset, whence) == 0 ? 0 : -1;
}

long fileTell(File* f) {
    return std::ftell(f->fp);
}

long fileLength(File* f) {
    std::fflush(f->fp);
    struct stat st;
    if (fstat(fileno(f->fp), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool fileEof(File* f) {
    return f->ctrlZ || std::feof(f->fp);
}

int fileFlush(File* f) {
    return std::fflush(f->fp) == 0 ? 0 : -1;
}

int fileSync(File* f) {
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

bool readWholeFile(const char* dosPath, std::string& bytes) {
    File* f = fileOpen(dosPath, "rb");
    if (!f) return false;
    long len = fileLength(f);
    bytes.resize(len > 0 ? static_cast<size_t>(len) : 0);
    size_t n = bytes.empty() ? 0 : fileRead(bytes.data(), 1, bytes.size(), f);
    bytes.resize(n);
    fileClose(f);
    return true;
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
    bool ok = fileWrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fileSync(f) == 0 && ok;
    ok = fileClose(f) == 0 && ok;
    if (!ok || fileReplaceSynced({{temp, dosPath}}) != 0) {
        fileDelete(temp.c_str());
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
