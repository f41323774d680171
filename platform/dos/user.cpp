// The user's side of the host: the home directory and why the last file
// operation failed.
#include "platform/dos/dos.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

// "/home/ann/x" in DOS form: a host absolute path starts with "\".
std::string dosForm(std::string host) {
    for (char& c : host)
        if (c == '/') c = '\\';
    return host;
}

} // namespace

std::string homeHostDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    // a login shell sets HOME; a service may not
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return "";
}

std::string homeDirectory() {
    return dosForm(homeHostDirectory());
}

bool isRegularFile(const char* dosPath) {
    std::string host;
    struct stat st;
    return hostPath(dosPath, host) == PathOk && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lastErrorText() {
    return errno ? std::strerror(errno) : "unknown reason";
}

bool canWrite(const char* dosPath, std::string& why) {
    std::string host;
    if (hostPath(dosPath, host) != PathOk) {
        why = "no such drive";
        return false;
    }
    // a file is replaced through a sibling, so its directory must take new files
    std::string dir = host.substr(0, host.find_last_of('/') + 1);
    if (dir.empty()) dir = ".";
    struct stat st;
    bool present = stat(host.c_str(), &st) == 0;
    if ((present && access(host.c_str(), W_OK) != 0) || access(dir.c_str(), W_OK | X_OK) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

std::string dataHostDirectory() {
    struct stat st;
    auto isDirectory = [&](const std::string& d) {
        return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    const char* named = std::getenv("TALVOREN_DATA");
    if (named && named[0] == '/') {
        std::string d = named;
        if (d.back() != '/') d += '/';
        return isDirectory(d) ? d : "";
    }
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string bin(exe, static_cast<size_t>(n));
    bin.erase(bin.find_last_of('/') + 1); // ".../bin/"
    std::string d = bin + "../share/talvoren/";
    return isDirectory(d) ? d : "";
}

std::string dataFile(const char* name) {
    std::string dir = dataHostDirectory();
    struct stat st;
    if (dir.empty() || stat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return dosForm(dir + name);
}

} // namespace dos
