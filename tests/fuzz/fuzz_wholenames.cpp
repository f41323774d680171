// The names file beside a catalogue file, read back from the disk: any
// bytes against a catalogue of any number of records and any check. Names taken belong to
// records of that catalogue, in order, and are written back byte for byte.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/wholenames.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // the first two bytes are the catalogue's number of records, the next
    // two its check (spread over four bytes)
    if (size < 4) return 0;
    uint32_t records = uint32_t(data[0]) | uint32_t(data[1]) << 8;
    uint32_t check = (uint32_t(data[2]) | uint32_t(data[3]) << 8) * 0x10001u;
    std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
    // as read: the count and check put in place of the first 18 bytes when
    // they start with 'C', or as they came
    if (bytes.size() >= 18 && bytes[0] == 'C') {
        std::string head(reinterpret_cast<const char*>(kWholeNamesHeader), 10);
        for (uint32_t v : {records, check})
            for (int i = 0; i < 4; ++i)
                head += static_cast<char>((v >> (8 * i)) & 0xFF);
        bytes = head + bytes.substr(18);
    }
    std::vector<WholeName> names;
    if (!readWholeNames(bytes, records, check, names)) {
        tlvfuzz::check(names.empty(), "a names file not taken gives no names", bytes);
        return 0;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        tlvfuzz::check(names[i].record < records, "a name belongs to a record", bytes);
        tlvfuzz::check(i == 0 || names[i].record > names[i - 1].record, "names in order", bytes);
        tlvfuzz::check(names[i].field.size() <= 11 && !names[i].field.empty(),
                       "a field fits its record", names[i].field);
    }
    tlvfuzz::check(wholeNamesBytes(names, records, check) == bytes, "written back as read", bytes);
    return 0;
}
