// What every fuzz target shares: a private cabinet directory that is drive C
// and the current directory, and small helpers over the input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tlvfuzz {

// Once per process: a fresh directory under the system's temporary
// directory becomes the current directory, drive C and the start
// directory, the runtime directory points inside it (no extension answers
// there) and the built-in MAME definition is current.
const std::string& cabinet();
// The input split at NUL bytes (at most max pieces; the last keeps the rest).
std::vector<std::string> pieces(const uint8_t* data, size_t size, size_t max);
// Writes a file below the cabinet (host path relative to it).
void writeFile(const std::string& rel, const std::string& bytes);
std::string readFile(const std::string& rel);
// Empties the cabinet directory again, keeping the directory itself.
void clearCabinet();
// The bound of the text files read whole for this input: one input in four
// (by its size) gets a bound just below its size and must be refused, the
// others the real bound. True when the input is over its bound.
bool overTextBound(size_t size);
// A property that must hold: reports and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const std::string& detail = "");
inline void check(bool ok, const char* what, const std::string& detail = "") {
    if (!ok) fail(what, detail);
}

} // namespace tlvfuzz
