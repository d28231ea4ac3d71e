# Entry points for people and CI. Everything below installs what it needs first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
# The sanitizer build's leak check ignores the font and GLib caches that live until exit.
export LSAN_OPTIONS := suppressions=$(CURDIR)/scripts/lsan-suppressions.txt
# The thread sanitizer build (PRESET=tsan) ignores races inside the desktop libraries' own threads.
export TSAN_OPTIONS := suppressions=$(CURDIR)/scripts/tsan-suppressions.txt second_deadlock_stack=1

.PHONY: deps configure build test unit-test bench demo package clean format

deps:
	@scripts/deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Tests that open windows or web views need a display; with-display.sh gives them a virtual one
# when there is none. It decides when the tests start, after `deps` has installed xvfb-run.
test: build
	cd $(BUILD_DIR) && $(CURDIR)/scripts/with-display.sh ctest --output-on-failure -j $(JOBS) --timeout 600

# Unit tests only: what the sanitizer build runs.
unit-test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit --timeout 600

# The fuzz targets, a short fixed-seed run of each over its corpus (clang, libFuzzer, ASan + UBSan).
fuzz: deps
	@scripts/fuzz-smoke.sh

bench: build
	@scripts/run-bench.sh $(BUILD_DIR)

demo: build
	@scripts/demo.sh $(BUILD_DIR)

# The Debian packages wrenfold_*.deb (the app) and wrenfold-content-tools_*.deb, in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build out
