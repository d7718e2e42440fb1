# make run   installs what is missing, builds Tavren (Release) and starts it.
# make test  installs what is missing, builds with AddressSanitizer and UBSan, and runs
#            every test under a private X server and PulseAudio server when none runs.
JOBS ?= $(shell nproc)
# The compiler cache keys on paths relative to the checkout, so clones share their objects.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_SLOPPINESS := time_macros
export CCACHE_NOHASHDIR := 1

.PHONY: run test deps build-release build-test bench

deps:
	bash scripts/install-deps.sh

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREN_TESTS=OFF -DTAVREN_BENCH=ON
	cmake --build build/release -j $(JOBS)

build-test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREN_SANITIZE=ON -DTAVREN_BENCH=OFF
	cmake --build build/test -j $(JOBS)

run: build-release
	./build/release/src/app/tavren

test: build-test
	bash scripts/test-env.sh ctest --test-dir build/test --output-on-failure -j $(JOBS)

bench: build-release
	bash scripts/test-env.sh bash bench/run-all.sh build/release
