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
// A host time as the DOS-packed local date and time.
void packDosTime(time_t t, uint16_t& date, uint16_t& time);

} // namespace dos::detail
