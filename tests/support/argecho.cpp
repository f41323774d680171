// A stand-in program for tests: prints its arguments one a line on standard
// output, one line on standard error, and exits with TLV_EXIT (default 0).
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        std::printf("[%s]\n", argv[i]);
    std::fflush(stdout);
    std::fprintf(stderr, "argecho: %d argument(s)\n", argc - 1);
    const char* code = std::getenv("TLV_EXIT");
    return code ? std::atoi(code) : 0;
}
