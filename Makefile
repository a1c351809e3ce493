# A thin front over the CMake presets. `make demo` builds the plug-in and the simulator and
# runs the demo; `make test` builds everything and runs every test; `make package` makes the
# packages in dist/.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Ninja where the machine has it, CMake's default generator elsewhere.
export CMAKE_GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)

# The Windows build needs the mingw-w64 cross compiler, and its tests need Wine.
CROSS_CXX := x86_64-w64-mingw32-g++-posix
HAVE_WINDOWS_TOOLS := $(and $(shell command -v $(CROSS_CXX) 2>/dev/null),$(shell command -v wine 2>/dev/null))
# Set to 1 to fail rather than skip when the Windows tools are missing.
REQUIRE_WINDOWS ?= 0

# More arguments to each configure, such as -DTOLVEK_TESTS=OFF.
CMAKE_ARGS ?=

# How long `make bench` measures a live session, in seconds.
SERVE_BENCH_SECONDS ?= 60

# How long `make fuzz` runs each fuzz target, in seconds.
FUZZ_SECONDS ?= 60

# Before anything configures, the Debian packages that the goals asked for need and this
# machine lacks are installed (NO_INSTALL=1 skips it): tools/install-deps.sh's target for
# each goal, the build's unless named here.
install_deps_target.test := test package
install_deps_target.test-linux := test
install_deps_target.test-windows := test
install_deps_target.test-asan := test
install_deps_target.bench := test
install_deps_target.live-screenshot := test
install_deps_target.windows := windows
install_deps_target.fuzz := fuzz
install_deps_target.package := package windows
install_deps_target.test-package := package windows
install_deps_target.check-reproducible := package windows
goals := $(or $(MAKECMDGOALS),all)

.PHONY: all build configure demo docs test test-linux test-windows windows test-asan bench fuzz \
  update-traces replay-screenshot live-screenshot play clean install-deps package test-package \
  check-reproducible

all: build

install-deps:
	@tools/install-deps.sh --for "make $(goals)" \
	  $(sort $(foreach goal,$(goals),$(or $(install_deps_target.$(goal)),build)))

configure: install-deps
	cmake --preset release $(CMAKE_ARGS)

build: configure
	cmake --build --preset release -j $(JOBS)

# Only what the demo needs: the plug-in library and the simulator.
demo: configure
	cmake --build --preset release -j $(JOBS) --target tolvek-sim
	build/release/bin/tolvek-sim --demo

# The box live in the browser: tolvek-sim --serve prints the page's address to open.
play: configure
	cmake --build --preset release -j $(JOBS) --target tolvek-sim
	build/release/bin/tolvek-sim --serve

# The demo's picture that the README shows.
docs: configure
	cmake --build --preset release -j $(JOBS) --target tolvek-sim
	build/release/bin/tolvek-sim --no-timing --quiet --svg docs/demo.svg examples/demo.txt
	build/release/bin/tolvek-sim --no-timing --quiet --svg docs/arena.svg examples/arena.txt

test: test-linux test-windows test-package

# The packaging test needs the Windows build too: make test-package runs it.
test-linux: build
	tests/ctest_quietly.sh --preset release -j $(JOBS) -LE package

windows: install-deps
	cmake --preset windows $(CMAKE_ARGS)
	cmake --build --preset windows -j $(JOBS)

ifneq ($(HAVE_WINDOWS_TOOLS),)
# The Windows run compares its results with the Linux build's; it needs that build only, not
# the Linux tests passing.
test-windows: windows build
	tests/ctest_quietly.sh --preset windows
# The packages made of both builds, unpacked and run as a user would.
test-package: windows build
	tests/ctest_quietly.sh --preset release -L package
else ifeq ($(REQUIRE_WINDOWS),1)
test-windows test-package:
	@echo "the Windows tests need $(CROSS_CXX) and wine, and this machine lacks them:" \
	  "make windows installs them" >&2
	@exit 1
else
test-windows test-package:
	@echo "skipping $@: $(CROSS_CXX) or wine is not installed"
endif

# The packages of the commit checked out, from the Linux and the Windows builds, in dist/:
# the Debian package, the Windows zip, the source archive and SHA256SUMS.
package: build windows
	tools/make-packages.sh build/release build/windows dist

# dist/ made once more from a fresh clone of the commit in another folder, and compared
# with it byte for byte.
check-reproducible: package
	tools/reproduce-packages.sh dist $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# LeakSanitizer checks every test program at its exit.
test-asan: install-deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	tests/ctest_quietly.sh --preset asan -j $(JOBS)

# Each hot path against its floor: times with a table of ratios and allocations, then the
# same ratios in instructions under callgrind, which repeat exactly.
bench: build
	build/release/bin/tolvek_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bench/instructions.sh build/release/bin
	build/release/bin/tolvek_serve_bench $(SERVE_BENCH_SECONDS)

fuzz: install-deps
	fuzz/run.sh $(FUZZ_SECONDS)

# Writes the expected traces in tests/traces anew from this build, after a change that
# alters the plug-in's host calls or the trace on purpose; `make test` compares against them.
update-traces: build
	tests/expected_traces.sh update build/release/bin

# The README's screenshot of the demo's replay page, docs/replay.png, by headless Chromium, in a
# window of 1366 x 768, a common laptop's screen.
SCREENSHOT_DIR := build/replay-screenshot
replay-screenshot: build
	rm -rf $(SCREENSHOT_DIR) && mkdir -p $(SCREENSHOT_DIR) docs
	cd $(SCREENSHOT_DIR) && ../release/bin/tolvek-sim --demo --no-timing >/dev/null
	chromium --headless --disable-gpu --disable-quic --no-first-run \
	  --disable-background-networking --disable-component-update --disable-sync \
	  $(if $(filter 0,$(shell id -u)),--no-sandbox) --user-data-dir=$(SCREENSHOT_DIR)/profile \
	  --hide-scrollbars --force-device-scale-factor=1 --disable-dev-shm-usage \
	  --window-size=1366,768 \
	  --screenshot=docs/replay.png "file://$(CURDIR)/$(SCREENSHOT_DIR)/tolvek-sim.html#tick=1640" \
	  2>/dev/null

# The README's screenshot of the live page, docs/live.png, by headless Chromium.
live-screenshot: build
	mkdir -p docs
	node tests/browser/live_screenshot.mjs $(CURDIR)/build/release/bin/tolvek-sim \
	  $(CURDIR)/build/live-screenshot chromium $(CURDIR)/docs/live.png

clean:
	rm -rf build dist
