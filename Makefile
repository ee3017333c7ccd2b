# The two entry points: `make play` runs the game, `make test` runs the suite.
# Each installs what is missing, configures and builds first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
CMAKE_FLAGS ?=
# CI builds each tree once and only reads its stack traces: line tables (-g1)
# instead of full debug information cut the compile time by about a quarter.
ifeq ($(CI),true)
PLAIN_FLAGS := "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
ASAN_FLAGS := "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
endif

.PHONY: play test deps build build-asan test-plain test-asan test-fuzz package clean

deps:
	@bash tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PLAIN_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBY_SANITIZE=ON -DBY_BENCHMARKS=OFF $(ASAN_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

play: build
	@bash tools/play.sh $(BUILD)

test-plain: build
	@bash tools/run-tests.sh $(BUILD)

test-asan: build-asan
	@bash tools/run-tests.sh $(ASAN_BUILD)

# The ad SDK's libFuzzer targets (clang), a bounded run each; skipped without clang.
test-fuzz: deps
	@JOBS=$(JOBS) bash tools/run-fuzz.sh $(FUZZ_BUILD)

test: test-plain test-asan test-fuzz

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
