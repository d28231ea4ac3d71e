# Entry points for people and CI. Everything below installs what it needs first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
# The sanitizer build's leak check ignores the font and GLib caches that live until exit.
export LSAN_OPTIONS := suppressions=$(CURDIR)/scripts/lsan-suppressions.txt
# Tests that open windows or web views need a display; give them a virtual one when there is none.
XVFB := $(shell if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then echo "xvfb-run -a -s '-screen 0 1920x1080x24'"; fi)

.PHONY: deps configure build test unit-test bench demo clean format

deps:
	@scripts/deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 600

# Unit tests only: what the sanitizer build runs.
unit-test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit --timeout 600

bench: build
	@scripts/run-bench.sh $(BUILD_DIR)

demo: build
	@scripts/demo.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build out
