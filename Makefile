# The two entry points: `make play` runs the game, `make test` runs the suite.
# Each installs what is missing, configures and builds first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
WEB_BUILD ?= build-web
CMAKE_FLAGS ?=
# CI builds each tree once and only reads its stack traces: line tables (-g1)
# instead of full debug information cut the compile time by about a quarter.
ifeq ($(CI),true)
PLAIN_FLAGS := "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
ASAN_FLAGS := "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
endif

.PHONY: play test deps build build-asan test-plain test-asan test-fuzz fuzz-long package web test-web clean

deps:
	@bash tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PLAIN_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

# The sanitizer tree is built with clang: it compiles it in half the time gcc
# takes, and a second compiler's warnings guard the code too.
build-asan: deps
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBY_SANITIZE=ON -DBY_BENCHMARKS=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang $(ASAN_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only the game and its tools, quietly: the build's output is kept in a log
# and shown when it fails.
play: deps $(BUILD)/CMakeCache.txt
	@echo "play: building the game in $(BUILD)/ (log in $(BUILD)/play-build.log)"
	@cmake --build $(BUILD) -j $(JOBS) --target brambleyard brambleyard-cipher brambleyard-publisher \
	  >$(BUILD)/play-build.log 2>&1 || { tail -n 40 $(BUILD)/play-build.log; echo "play: the build failed"; exit 1; }
	@bash tools/play.sh $(BUILD)

test-plain: build
	@bash tools/run-tests.sh $(BUILD)

test-asan: build-asan
	@bash tools/run-tests.sh $(ASAN_BUILD)

# The libFuzzer targets (clang), a bounded run each; skipped without clang.
test-fuzz: deps
	@JOBS=$(JOBS) bash tools/run-fuzz.sh $(FUZZ_BUILD)

# Every fuzz target to 10 million inputs; not part of `make test`. Prints runs,
# coverage and findings per target.
FUZZ_LONG_RUNS ?= 10000000
fuzz-long: deps
	@JOBS=$(JOBS) FUZZ_RUNS=$(FUZZ_LONG_RUNS) bash tools/run-fuzz.sh $(FUZZ_BUILD)


# The browser build: its libraries once per build folder (tools/build-web-deps.sh),
# then the game into $(WEB_BUILD)/dist. emscripten's optimiser needs Debian's acorn.
web: deps
	@JOBS=$(JOBS) bash tools/build-web-deps.sh $(WEB_BUILD)
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# The browser build in headless Chromium, served by the publisher tool.
test-web: web build
	@python3 tools/web-tests.py --dist $(WEB_BUILD)/dist --publisher $(BUILD)/bin/brambleyard-publisher

test: test-plain test-asan test-fuzz test-web

# The Debian package, brambleyard_VERSION_ARCH.deb in this folder. Its own tree is
# built as Debian builds packages: no build type of CMake's, the compiler and linker
# flags of dpkg-buildflags (hardening included), no benchmarks, and only what is
# installed is built (cpack then packs it without building the tests).
package: deps
	@[ -f $(PACKAGE_BUILD)/CMakeCache.txt ] || { export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DBY_BENCHMARKS=OFF \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  "-DCMAKE_C_FLAGS=$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  "-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS) >/dev/null; }
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target brambleyard brambleyard-cipher brambleyard-publisher by_dist
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	@mv $(PACKAGE_BUILD)/brambleyard_*.deb .
	@ls brambleyard_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(WEB_BUILD)
