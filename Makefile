# A thin front over the CMake presets. `make demo` runs the simulator's demo, `make test`
# runs every test; both configure and build first.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Ninja where the machine has it, CMake's default generator elsewhere.
export CMAKE_GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)

.PHONY: all build demo test clean

all: build

build:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

demo: build
	build/release/bin/tolvek-sim

test: build
	ctest --preset release -j $(JOBS)

clean:
	rm -rf build
