# make play   - install what is missing, build the release tree and run the game
# make test   - install what is missing, build the sanitizer tree and run every test
# make test-release - the same in the release tree
# make fuzz   - build the fuzz targets with clang's libFuzzer and run each over its seeds
# make bench  - build and run the benchmarks (release tree)
# make format - lay out every C++ file as .clang-format says; make check-format only checks
# make bot-waves - build the release tree and print what the difficulty table does to teams of 1, 2 and 4 bots
#                  and to a newcomer standing still: waves, minutes, money per round (20 seeded matches each)
# make abuse  - build the release tree and measure the host under hostile traffic (in the network jail)
# make fuzz-smoke - run every fuzz target briefly (FUZZ_SECONDS, default 25); fuzz-long: 600 s each
# make fuzz-seeds - write the fuzz targets' seed corpora (the game's traffic from a short match)
# make crash-store - kill a buying child 1,000 times (CRASH_KILLS) and check the preferences file
# make soak MINUTES=N - a match over ENet behind a lossy relay; messages, desyncs and memory
# make layout-check - every screen in both languages and at every size: no text or control collides
# make screenshots - the gallery in docs/images (docs/gallery.md), every picture taken by the game
JOBS ?= $(shell nproc)
NETJAIL ?= $(abspath ../shared/netjail)
PLAY_ARGS ?=
# Tests, benchmarks and fuzzing run inside the loopback-only network jail; without it
# they refuse to start, unless UNJAILED=1 says to run them on this machine's network.
UNJAILED ?=
NO_JAIL = $(NETJAIL) is missing: tests run only inside the network jail (UNJAILED=1 runs them without it)
JAIL = $(if $(wildcard $(NETJAIL)),sh $(NETJAIL),$(if $(filter 1,$(UNJAILED)),,$(error $(NO_JAIL))))
# The tests, in the jail, with a virtual display.
XVFB = xvfb-run -a -s "-screen 0 1280x720x24"
TEST_WRAPPER ?= $(if $(wildcard $(NETJAIL)),sh scripts/jailed-display.sh $(NETJAIL),$(if $(filter 1,$(UNJAILED)),$(XVFB),$(error $(NO_JAIL))))

.PHONY: deps play test test-release layout-check screenshots build-release build-debug fuzz fuzz-smoke fuzz-long fuzz-seeds crash-store soak bench bot-waves format \
	check-format abuse clean

deps:
	@sh scripts/install-deps.sh

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

play: build-release
	sh scripts/play.sh $(PLAY_ARGS)

test: build-debug
	$(TEST_WRAPPER) ctest --test-dir build/debug --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-release: build-release
	$(TEST_WRAPPER) ctest --test-dir build/release --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The layout check in the sanitizer tree (no window needed; it measures text with the
# game's font). LAYOUT_ARGS=--report-only lists the findings without failing.
LAYOUT_ARGS ?=
layout-check: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS) --target layout_check
	XDG_DATA_HOME=$(CURDIR)/build/debug/test-data LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(JAIL) build/debug/tests/layout_check $(LAYOUT_ARGS)

# Each picture in English and Spanish from a fresh data folder, under a virtual display
# (scripts/screenshots.sh), in the jail: the join screen finds a game on loopback.
# SHOTS="revive join" takes only those.
screenshots: build-release
	SHOTS="$(SHOTS)" $(JAIL) sh scripts/screenshots.sh

# Fuzzing runs inside the network jail too: the game targets build whole matches.
FUZZ_JAIL ?= $(JAIL)

# The fuzz tree builds the fuzz targets and the libraries under them, no test programs.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_RUNS=0 $(FUZZ_JAIL) sh scripts/fuzz-smoke.sh

fuzz-smoke: deps
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),25) $(FUZZ_JAIL) sh scripts/fuzz-smoke.sh

fuzz-long: deps
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),600) $(FUZZ_JAIL) sh scripts/fuzz-smoke.sh

fuzz-seeds: build-debug
	$(if $(wildcard $(NETJAIL)),,$(error $(NO_JAIL)))
	NETJAIL=$(NETJAIL) sh scripts/write-fuzz-seeds.sh

# A headless match of a host and two clients over ENet behind a lossy relay.
MINUTES ?= 5
soak: build-release
	SOAK_SECONDS=$$(( $(MINUTES) * 60 )) $(FUZZ_JAIL) build/release/bench/soak_net

CRASH_KILLS ?= 1000
crash-store: build-release
	VELQUOR_CRASH_KILLS=$(CRASH_KILLS) $(TEST_WRAPPER) build/release/tests/test_progression \
	  --gtest_filter='StoreCrash.*'

bench: build-release
	$(TEST_WRAPPER) sh scripts/bench.sh

bot-waves: build-release
	$(JAIL) build/release/bench/bot_waves

format: deps
	sh scripts/check-format.sh --apply

check-format: deps
	sh scripts/check-format.sh

abuse: build-release
	sh scripts/abuse.sh $(NETJAIL)

clean:
	rm -rf build
