# Entry points: `make run` opens the IDE, `make test` runs every test. Both set up the machine first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := $(CURDIR)/build
# ccache hashes paths relative to the clone, so a fresh clone in another folder reuses the cache.
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all setup build run test fuzz wasm page native clean

all: build

setup:
	@scripts/setup.sh

# Each stage prints its minutes and notes them in build/stage-minutes.txt (the test run repeats them).
build:
	@rm -f $(BUILD)/stage-minutes.txt
	@scripts/timed.sh setup $(BUILD) scripts/setup.sh
	@$(MAKE) --no-print-directory wasm page native

# The two WebAssembly modules (compiler and highlighter), built by Debian's emscripten.
wasm:
	@scripts/timed.sh wasm $(BUILD) scripts/build-wasm.sh $(BUILD)/wasm $(JOBS)

# The page, with the modules copied in, into build/dist.
page: wasm
	@scripts/timed.sh page $(BUILD) npm run --silent build

# The native executable build/vexorin-ide, which embeds build/dist, and every native test.
native: page
	@scripts/timed.sh native $(BUILD) scripts/build-native.sh $(BUILD) $(JOBS)

run: build
	@$(BUILD)/vexorin-ide

test: build
	@scripts/run-tests.sh $(BUILD)

# The fuzz targets of fuzz/, built by clang into build/fuzz (never by `make build`), each run FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: setup
	@JOBS=$(JOBS) VX_FUZZ_BUILD=$(BUILD)/fuzz scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
