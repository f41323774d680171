// The pkunzip built-in: extracts a zip archive into the current directory.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zip.h>

namespace dos {

using namespace detail;

namespace {

// Splits an entry name into its folders and file; false when the name could
// land outside the destination (absolute, a drive, or a ".." step).
bool safeParts(const std::string& name, std::vector<std::string>& parts) {
    parts.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t i = 0;
    // "a/b/" gives "a", "b" and, with i at the name's end, one empty piece, which the test below
    // drops.
    while (i <= name.size()) {
        size_t j = name.find_first_of("/\\", i);
        if (j == std::string::npos) j = name.size();
        std::string p = name.substr(i, j - i);
        if (p == "..") return false;
        // Doubled separators and "." steps vanish, so "a//./b" gives "a" and "b", while "./"
        // succeeds with no parts at all; the caller has to allow for that.
        if (!p.empty() && p != ".") parts.push_back(p);
        i = j + 1;
    }
    return true;
}

// Runs as the fill callback of replaceHostFile, with the open archive member as context; returning
// false makes that function discard the temporary file and leave the old one.
bool inflateInto(int fd, void* context) {
    zip_file_t* zf = static_cast<zip_file_t*>(context);
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(zf, buf, sizeof buf)) > 0) {
        if (write(fd, buf, static_cast<size_t>(n)) != n) {
            // A short write sets no errno, so zero here is taken as a full disk; this relies on
            // writeEntry clearing errno first.
            if (errno == 0) errno = ENOSPC;
            return false;
        }
    }
    if (n < 0) errno = EIO; // a damaged entry or a bad CRC
    return n == 0;
}

// A member is written whole or not at all: beside its place, then renamed
// over it (a link planted there is replaced, never written through).
bool writeEntry(zip_t* za, zip_uint64_t index, const std::string& host, std::string& why) {
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) {
        why = zip_strerror(za);
        return false;
    }
    errno = 0;
    bool ok = replaceHostFile(host, inflateInto, zf) == 0;
    // The reason is taken before zip_fclose, which may change errno.
    if (!ok) why = std::strerror(errno);
    zip_fclose(zf);
    return ok;
}

} // namespace

// One bad entry doesn't stop the rest: the result turns to 1 and the loop goes on, so 0 means that
// no entry was refused or failed.
int unzipArchive(const char* archive, bool keepFolders, bool onlyNewer) {
    std::string host;
    if (hostPath(archive, host) != PathOk) return 1;
    int err = 0;
    zip_t* za = zip_open(host.c_str(), ZIP_RDONLY, &err);
    if (!za) {
        std::fprintf(stderr, "Can't open %s\n", archive);
        return 1;
    }
    int result = 0;
    zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            result = 1;
            continue;
        }
        std::string name = st.name;
        bool isDir = !name.empty() && (name.back() == '/' || name.back() == '\\');
        std::vector<std::string> parts;
        if (!safeParts(name, parts)) {
            std::fprintf(stderr, "Refused: %s (outside the destination)\n", name.c_str());
            result = 1;
            continue;
        }
        if (parts.empty()) continue;
        if (!keepFolders) {
            if (isDir) continue;
            // "a/b/c.txt" keeps just "c.txt"; the check for empty parts above makes end() - 1
            // valid.
            parts.erase(parts.begin(), parts.end() - 1);
        }
        std::string dest = ".";
        // A directory entry "a/b/" has both parts made as folders, a file "a/b" only the first.
        size_t folders = isDir ? parts.size() : parts.size() - 1;
        bool ok = true;
        for (size_t p = 0; p < folders && ok; ++p) {
            // An existing folder is reused under its host spelling, so "DATA" goes into "data"; a
            // new one is spelled as in the archive.
            std::string m = matchComponent(dest, parts[p]);
            dest = joinHost(dest, m.empty() ? parts[p] : m);
            struct stat ds;
            if (lstat(dest.c_str(), &ds) == 0) {
                ok = S_ISDIR(ds.st_mode); // a link or a file is no folder to enter
            } else {
                ok = mkdir(dest.c_str(), 0777) == 0;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "Refused: %s\n", name.c_str());
            result = 1;
            continue;
        }
        if (isDir) continue;
        // Likewise "README.TXT" replaces an existing "readme.txt" instead of landing beside it.
        std::string m = matchComponent(dest, parts.back());
        dest = joinHost(dest, m.empty() ? parts.back() : m);
        struct stat fs;
        // Equal times count as not newer and are skipped; an entry without a time, or without a
        // file in its place, is extracted.
        if (onlyNewer && (st.valid & ZIP_STAT_MTIME) && stat(dest.c_str(), &fs) == 0 &&
            fs.st_mtime >= st.mtime)
            continue;
        std::string why;
        if (!writeEntry(za, static_cast<zip_uint64_t>(i), dest, why)) {
            std::fprintf(stderr, "Error extracting %s: %s\n", name.c_str(), why.c_str());
            result = 1;
            continue;
        }
        if (st.valid & ZIP_STAT_MTIME) {
            // The replaced file carries the time of writing; giving it the entry's time lets a
            // later onlyNewer run find them equal and skip it.
            struct timeval times[2] = {{st.mtime, 0}, {st.mtime, 0}};
            utimes(dest.c_str(), times);
        }
        std::printf("  Inflating: %s\n", name.c_str());
    }
    zip_close(za);
    return result;
}

} // namespace dos
