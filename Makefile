# Quillfen: `make play` builds and plays, `make test` builds and runs every test.
# PRESET selects the CMake preset (release, debug, asan); WERROR=ON turns warnings into errors.
PRESET ?= release
WERROR ?= OFF
JOBS ?= $(shell nproc)
BUILD_DIR := build/$(PRESET)
ARGS ?=

.PHONY: all deps configure build play test bench clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	@mkdir -p build && cmake --preset $(PRESET) -DQF_WERROR=$(WERROR) > $(BUILD_DIR).configure.log 2>&1 || \
	  (mkdir -p build; cat $(BUILD_DIR).configure.log; exit 1)

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	@$(BUILD_DIR)/app/quillfen $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure $(if $(CI),--no-tests=error,)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf build
