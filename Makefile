# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build demo test asan fuzz fuzz-replay deb clean

all: build

setup:
	@tools/setup-deps.sh

build: setup
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVOREN_WERROR=ON >/dev/null
	@cmake --build build -j $(JOBS)

demo: build
	@tools/run-demo.sh

test: build
	@cd build && ctest -j $(JOBS) --output-on-failure

asan: setup
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVOREN_SANITIZE=ON -DTALVOREN_WERROR=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest -j $(JOBS) --output-on-failure

# libFuzzer targets in a clang tree of their own: FUZZ_SECONDS each, FUZZ_JOBS
# side by side. fuzz-replay runs the seed corpora and reproducers once (CI).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: setup
	@JOBS=$(JOBS) tools/run-fuzz.sh run $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-replay: setup
	@JOBS=$(JOBS) tools/run-fuzz.sh replay

# A Debian package of the programs and their data, for /usr.
deb: setup
	@cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVOREN_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build build-deb -j $(JOBS)
	@cd build-deb && cpack -G DEB
	@ls build-deb/talvoren_*.deb

clean:
	rm -rf build build-asan build-fuzz build-deb
