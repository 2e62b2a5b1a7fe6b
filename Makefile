# Quillfen: `make play` builds and plays, `make test` builds and runs every test.
# PRESET selects the CMake preset (release, debug, asan); WERROR=ON turns warnings into errors.
PRESET ?= release
WERROR ?= OFF
JOBS ?= $(shell nproc)
BUILD_DIR := build/$(PRESET)
ARGS ?=
CTEST_ARGS ?=

.PHONY: all deps configure build play test test-sanitize test-clang bench balance reference reference-web clean web serve-web test-web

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
	@cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure $(if $(CI),--no-tests=error,) $(CTEST_ARGS)

# Every test that needs no GL context, built with AddressSanitizer and UBSan (the GL stack's own
# allocations would drown the leak report in what is not ours).
test-sanitize:
	@$(MAKE) --no-print-directory test PRESET=asan CTEST_ARGS="-LE gl"

# Every test, built with clang (the phone toolchains' compiler).
test-clang:
	@$(MAKE) --no-print-directory test PRESET=clang

# Takes the current look into tests/reference/level3-run.png (after a wanted change of the look).
# The test's own output is shown only when taking the frame fails.
reference: build
	@log=$$(mktemp); \
	if QF_UPDATE_REFERENCE=1 QF_FORCE_XVFB=1 scripts/xvfb-exec.sh $(BUILD_DIR)/tests/app/app_gl_tests \
	     --gtest_filter='ReferenceImage.*' >"$$log" 2>&1; then \
	  rm -f "$$log"; echo "tests/reference/level3-run.png updated"; \
	else cat "$$log"; rm -f "$$log"; exit 1; fi

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

# The balance sweep: the autoplay bot over levels 1..1000 at five skills on every core
# (build/balance/balance.csv and .png); ARGS="--journey" adds the buying players' journeys.
balance: build
	@scripts/balance-report --binary $(BUILD_DIR)/app/quillfen --out build/balance $(ARGS)

# The web version (WebAssembly + WebGL2) in build/web: its toolchain and the wasm libraries are
# installed and built once by the scripts (the libraries again only when their versions change).
WEB_LIBS := build/web-libs
web:
	@bash scripts/web-deps.sh $(WEB_LIBS)/src
	@bash scripts/web-libs.sh $(WEB_LIBS)/src $(WEB_LIBS)/prefix $(JOBS)
	@bash scripts/web-build.sh $(WEB_LIBS)/prefix $(JOBS) quillfen

# Serves build/web on 127.0.0.1:8023 (HOST=0.0.0.0 for a phone on the same network).
HOST ?= 127.0.0.1
PORT ?= 8023
serve-web: web
	@node web/serve.mjs build/web $(PORT) $(HOST)

# The web version's tests: the engine's and game's unit tests that need no window, as wasm under
# node (ctest in build/wasm); the maps of a sample of levels, byte for byte against the desktop
# program's (scripts/web-map-check, which also takes 1-1000); then the page in headless Chromium
# (SwiftShader's WebGL2) driven by touch events (web/tests), its start frame held to
# tests/reference/web-level1-start.png by compare-frame, built for wasm and run under node.
WEB_MAP_LEVELS ?= 1-12 50 99-101 250 500 777 999 1000
test-web: web configure
	@bash scripts/web-build.sh $(WEB_LIBS)/prefix $(JOBS) all
	@cd build/wasm && ctest -j $(JOBS) --output-on-failure --no-tests=error $(CTEST_ARGS)
	@cmake --build --preset $(PRESET) -j $(JOBS) --target quillfen
	@scripts/web-map-check $(BUILD_DIR)/app/quillfen build/wasm/app $(JOBS) $(WEB_MAP_LEVELS)
	@cd web/tests && npm ci --no-audit --no-fund --silent
	@node web/tests/browser-test.mjs build/web build/wasm/tests/compare-frame.js

# Takes the page's start frame into tests/reference/web-level1-start.png (after a wanted change
# of the look).
reference-web: web
	@cd web/tests && npm ci --no-audit --no-fund --silent
	@QF_UPDATE_REFERENCE=1 node web/tests/browser-test.mjs build/web

clean:
	rm -rf build
