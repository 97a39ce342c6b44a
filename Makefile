# Two commands do all the set-up: `make run` and `make test`.
export CCACHE_BASEDIR := $(CURDIR)
# Checkouts in other folders share the cache (debug info keeps the first folder, which is harmless).
export CCACHE_NOHASHDIR := 1

BUILD_DIR   ?= build
FUZZ_DIR    ?= build-fuzz
JOBS        ?= $(shell nproc)
# A tree this Makefile configures is a clean build (cmake/VxSettings.cmake): lighter debug information, and each
# target's sources compile in batches (about half the compiler time of file by file, in the game tree and in the
# fuzz tree alike); trees configured by hand keep the defaults. Precompiled test headers (-DVX_TEST_PCH=ON) stay
# off: in batches they save about a tenth of a test batch's time, and the compiler cache stores nothing for the
# files that use them. The test programs' own sources compile at -O1 (the game code they drive keeps -O2). The
# benchmark programs build with everything else (about ten seconds on two cores), so a change that breaks one fails
# `make build` and `make test`, which never runs them.
CLEAN_BUILD_FLAGS := -DVX_LIGHT_DEBUG_INFO=ON -DVX_UNITY_BUILD=ON -DVX_LIGHT_TEST_OPTIMIZATION=ON -DVX_BENCH_IN_ALL=ON
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 5

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CLEAN_BUILD_FLAGS) $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@tools/run-game.sh $(BUILD_DIR)/bin/vexmoor

# The fuzz targets' tree compiles while the tests run, on the processor time they leave unused.
test: build
	@tools/run-all-tests.sh $(BUILD_DIR) $(FUZZ_DIR) $(JOBS) $(FUZZ_SECONDS) $(CLEAN_BUILD_FLAGS)

# Only the benchmark programs (and what they link), into $(BUILD_DIR)/bench/.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The fuzz targets build with clang and sanitizers in their own tree and run briefly.
fuzz: deps
	@tools/run-fuzzers.sh $(FUZZ_DIR) $(JOBS) $(FUZZ_SECONDS) $(CLEAN_BUILD_FLAGS)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
