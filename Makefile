# The two entry points: `make play` runs the game, `make test` runs the suite.
# Each installs what is missing, configures and builds first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
CMAKE_FLAGS ?=
# CI builds each tree once and only reads its stack traces: line tables (-g1)
# instead of full debug information cut the compile time by about a quarter.
ifeq ($(CI),true)
PLAIN_FLAGS := "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
ASAN_FLAGS := "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
endif

.PHONY: play test deps build build-asan test-plain test-asan test-fuzz web test-web clean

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
