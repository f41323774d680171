// Helpers shared by the DOS stand-in's parts; not for system code.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace dos {
struct File;
}

namespace dos::detail {

std::string upper(std::string s);
bool equalNoCase(const std::string& a, const std::string& b);
bool lessNoCase(const std::string& a, const std::string& b);

struct DirEntry {
    std::string name;       // host name
    std::string alias;      // 8.3 alias
    unsigned char type = 0; // d_type: DT_DIR, DT_REG, or another that needs a stat
};
// The entries of a host directory (without "." and ".."), sorted by name
// without regard to case; with their aliases when asked (made once for the
// listing, the first time they are asked for). A listing is read once and
// kept while the directory's modification time stands. Null when the
// directory cannot be read.
std::shared_ptr<const std::vector<DirEntry>> listDirectory(const std::string& hostDir,
                                                           bool withAliases = true);
// Finds a name in a host directory: exactly, then without regard to case,
// then by alias. Empty when not found.
std::string matchComponent(const std::string& hostDir, const std::string& name);
bool isHostDirectory(const std::string& host);
bool isHostFile(const std::string& host);
std::string joinHost(const std::string& dir, const std::string& name);
// A binary File reading a host descriptor (which it then owns); null when
// it cannot be opened. With a child, that program's end is the stream's end.
File* fileFromDescriptor(int fd, int child = -1);
// Writes a new file in place of host through a temporary file of its own
// directory: fill writes it, then it is synced and renamed over host, and the
// directory synced. On any failure the temporary file is removed and host is
// as it was (absent or old); a power cut leaves one or the other. A link
// standing at host is replaced, never written through. 0, or -1 with errno.
// The temporary file has a hidden name of its own pattern
// (".NAME.tlvpart.XXXXXX") and is locked while it is written; the first
// replacement in a directory in a run removes the ones killed copies left.
int replaceHostFile(const std::string& host, bool (*fill)(int fd, void* context), void* context,
                    unsigned mode = 0666);
// True for a name of replaceHostFile's temporary files.
bool isPartName(const std::string& name);
// Removes from a host directory the temporary files of replaceHostFile that
// no running copy holds, and nothing else. How many went.
int removeStaleParts(const std::string& dir);
// What a host path is when it is not a plain file: "a FIFO", "a directory",
// "a device", "a socket", "a symbolic link" (only when not following links);
// empty for a plain file or nothing at all.
std::string hostKind(const std::string& host, bool followLinks);
// A host time as the DOS-packed local date and time.
void packDosTime(time_t t, uint16_t& date, uint16_t& time);

} // namespace dos::detail
