# The two commands a new Debian 12 machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja
# The compiler cache keys on paths relative to the checkout and ignores the build folder's own
# path, so a second checkout (another CI folder, a worktree) reuses what the first one compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= true
# A missed object costs one compile: the cache keys on the compiler's own list of included files
# (depend mode) instead of running the preprocessor once more to hash the whole included text.
export CCACHE_DEPEND ?= true

.PHONY: run demo test bench build-run build-test build-fuzz fuzz fuzz-seeds format format-check setup clean

setup:
	@scripts/setup

# One tree, build/run, holds the program's libraries for `make run`, `make demo` and `make bench`: they
# compile once, with the flags the player's program has (optimised, with debug information, in groups
# of files as cmake/KavraArea.cmake describes). The test tree (build/test) cannot share them: it
# compiles everything with the sanitizers, at another optimisation level.
RUN_TREE := cmake -S . -B build/run $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRA_UNITY=ON \
  -DKAVRA_TESTS=ON -DKAVRA_BENCH=ON

build-run: setup
	$(RUN_TREE)
	cmake --build build/run -j $(JOBS) --target pelmora

# Without a game server the program stops at the login screen: `make demo` brings its own.
run: build-run
	./build/run/app/pelmora

# The program against the tests' fake login and game servers on loopback, with a small world: for
# trying the game without a server. The account and password to type are printed.
demo: setup
	$(RUN_TREE)
	cmake --build build/run -j $(JOBS) --target pelmora_demo
	./build/run/tests/pelmora_demo

# Line tables only (-g1): the sanitizers' reports keep their files and lines, and the build is
# about a quarter cheaper than with full debug information. KAVRA_UNITY compiles the program's
# libraries and the test files in groups (cmake/KavraArea.cmake), which a cold build needs most. A
# group's fixed cost (the shared headers' inline code under the sanitizers) outweighs what each
# member adds, so groups are large; 25 files leave the largest area two groups, and a group of 22
# peaked at about 1.2 GB.
build-test: setup
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKAVRA_TESTS=ON -DKAVRA_SANITIZE=ON -DKAVRA_WERROR=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKAVRA_UNITY=ON -DKAVRA_UNITY_BATCH=25
	cmake --build build/test -j $(JOBS)

# The fuzz build compiles its libraries in groups too (KAVRA_UNITY).
build-fuzz: setup
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKAVRA_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKAVRA_UNITY=ON
	cmake --build build/fuzz -j $(JOBS)

fuzz: build-fuzz
	scripts/fuzz-smoke build/fuzz

# Rewrites the committed seeds of the fuzz targets from the tests' fixture writers.
fuzz-seeds: build-test
	build/test/tests/test_assets --gtest_also_run_disabled_tests --gtest_filter='*FuzzSeeds*.DISABLED_*'
	build/test/tests/test_net --gtest_also_run_disabled_tests --gtest_filter='*FuzzSeeds*.DISABLED_*'

# Rewrites every C++ file in the house style (.clang-format).
format: setup
	scripts/format

format-check: setup
	scripts/format --check

# The tests' shared display keeps running as it is when its last client leaves (-noreset): a
# server that resets then closes a test that connects at that moment, which dies of SIGPIPE.
# While the tests run, the fuzz tree compiles at the lowest priority (nice 19): it takes only the
# processor time the tests leave idle (some of them wait on the programs and servers they start),
# and its output follows the tests'. The fuzz targets then run with the processors to themselves.
test: format-check build-test
	@mkdir -p build/fuzz
	nice -n 19 $(MAKE) --no-print-directory build-fuzz > build/fuzz/build.log 2>&1 & fuzz_build=$$!; \
	status=0; \
	(cd build/test && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j $(JOBS) --timeout 600) || status=$$?; \
	fuzz_status=0; wait $$fuzz_build || fuzz_status=$$?; \
	echo "The fuzz build, made while the tests ran:"; cat build/fuzz/build.log; \
	[ $$status -eq 0 ] && [ $$fuzz_status -eq 0 ]
	scripts/fuzz-smoke build/fuzz

# The benchmarks time the program's code as `make run` compiles it (build/run).
bench: setup
	$(RUN_TREE)
	cmake --build build/run -j $(JOBS) --target kavra_bench
	./build/run/bench/kavra_bench

# Every tree the make commands build, and those older versions of this file made (build/demo,
# build/bench); the display font's download (build/cache) stays.
clean:
	rm -rf build/run build/test build/fuzz build/demo build/bench
