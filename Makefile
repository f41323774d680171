# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build demo test asan clean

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
		ctest -j $(JOBS) --output-on-failure

clean:
	rm -rf build build-asan
