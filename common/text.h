// Small text helpers both programs use: case-insensitive comparison (both
// texts upper-cased, then compared byte by byte), trimming and copying into
// fixed fields.
#pragma once

#include <cstddef>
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
// Copies into a field of capacity bytes: cut to fit, the rest of the field 0.
void copyText(char* out, size_t capacity, std::string_view s);

} // namespace txt
