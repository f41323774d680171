// Small text helpers both programs use: case-insensitive comparison (both
// texts upper-cased, then compared byte by byte), trimming and copying into
// fixed fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace txt {

std::string upper(std::string s);
std::string lower(std::string s);
// Without white space at either end.
std::string trim(std::string_view s);
std::string trimRight(std::string s);
bool equalNoCase(std::string_view a, std::string_view b);
// "/" becomes "\\" and a non-empty directory ends with "\\".
std::string normalisedDirectory(std::string dir);
// A decimal number as C's atol reads it (leading white space, an optional
// sign, digits up to the first other character; none is 0), except that a
// number too large stops at the limit instead of wrapping: 2^31 stays
// beyond every 32-bit value, and far outside input never overflows a sum.
int64_t readNumber(std::string_view s);
// readNumber held to the 32-bit range.
int32_t readInt(std::string_view s);
// Copies into a field of capacity bytes: cut to fit, the rest of the field 0.
void copyText(char* out, size_t capacity, std::string_view s);

} // namespace txt
