// tlvbios requests as they arrive on its socket, one after the other, each
// served against the same held state. Read then write: a request read
// encodes back to the very bytes it was read from.
#include "tests/fuzz/fuzz_support.h"

#include "platform/extension/extension.h"
#include "tlvbios/state.h"

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    static int fd = memfd_create("tlvbios-requests", MFD_CLOEXEC);
    if (fd < 0) tlvfuzz::fail("no memory file");
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
        lseek(fd, 0, SEEK_SET) != 0)
        tlvfuzz::fail("cannot stage the requests");
    ExtensionState state;
    off_t at = 0;
    for (int n = 0; n < 64; ++n) {
        ext::Request r;
        std::string error;
        if (!ext::readRequest(fd, r, error)) break;
        off_t end = lseek(fd, 0, SEEK_CUR);
        std::string bytes(reinterpret_cast<const char*>(data) + at, end - at);
        // the fourth header byte is not part of a request
        std::string again = ext::encodeRequest(r);
        tlvfuzz::check(again.size() == bytes.size() && again.compare(0, 3, bytes, 0, 3) == 0 &&
                           again.compare(4, std::string::npos, bytes, 4) == 0,
                       "a request encodes back to its bytes");
        at = end;
        // a 't' would write the held configuration text wherever its $fil$ line
        // points; the tests cover that with files of their own
        if (r.service == 't') state.held.hasConfig = false;
        handleRequest(state, r);
    }
    dumpText(state);
    return 0;
}
