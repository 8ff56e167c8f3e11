# A thin layer over CMake. `make` builds, `make test` builds and runs every test,
# `make sanitize` runs the same tests built with AddressSanitizer and UBSan,
# `make fuzz` builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS,
# `make windows` cross-builds the deliverables for 32- and 64-bit Windows with MinGW-w64,
# `make windows-test` runs the whole-program tests against them under Wine.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20
PREFIX ?= /usr/local
# The -j for a cmake --build: none when make runs with -j itself (the recipe, marked "+",
# hands its job server down), else $(JOBS).
BUILD_JOBS = $$(case "$$MAKEFLAGS" in *jobserver*) ;; *) echo "-j $(JOBS)" ;; esac)

.PHONY: all build test sanitize fuzz bench clean install

RELEASE_BUILD ?= build/release

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	+cmake --build $(BUILD) $(BUILD_JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	+cmake --build $(SANITIZE_BUILD) $(BUILD_JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

fuzz:
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++"; exit 1; }
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DFUZZ=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	+cmake --build $(FUZZ_BUILD) $(BUILD_JOBS)
	@set -e; for target in $(FUZZ_BUILD)/bin/fuzz/*; do \
	  [ -x "$$target" ] || continue; \
	  echo "fuzzing $$(basename $$target) for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$(basename $$target); \
	  "$$target" -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=0 \
	    $(FUZZ_BUILD)/corpus/$$(basename $$target) 2>&1 | tail -n 3; \
	done

# Release build of the suite (no tests), then every benchmark and one table of their rows.
bench:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF $(CMAKE_FLAGS)
	+cmake --build $(RELEASE_BUILD) $(BUILD_JOBS)
	bash bench/run_all.sh $(RELEASE_BUILD)

# The road of one log through every tool, on a freshly generated log, in build/demo.
.PHONY: demo
demo:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF $(CMAKE_FLAGS)
	+cmake --build $(RELEASE_BUILD) $(BUILD_JOBS)
	bash tools/demo/run_demo.sh $(RELEASE_BUILD)/bin build/demo
	@echo "Browse the demo's logs, read, mark and copy their messages with:"
	@echo "  $(RELEASE_BUILD)/bin/mesview build/demo"

# Windows builds (no tests): build-windows/i686 and build-windows/x86_64, each with the five
# programs, the host tabulo.exe and tabulo32.dll in bin/, linked statically, and
# README-windows.txt; the export table and the imports of every file are checked.
WINDOWS_BUILD ?= build-windows
WINDOWS_ARCHES ?= i686 x86_64

.PHONY: windows
windows:
	+@set -e; for arch in $(WINDOWS_ARCHES); do \
	  cmake -S . -B $(WINDOWS_BUILD)/$$arch -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-$$arch.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DWERROR=ON $(CMAKE_FLAGS); \
	  cmake --build $(WINDOWS_BUILD)/$$arch $(BUILD_JOBS); \
	  bash tools/windows/check_exports.sh $$arch $(WINDOWS_BUILD)/$$arch/bin; \
	  cp tools/windows/README-windows.txt $(WINDOWS_BUILD)/$$arch/; \
	done

# The whole-program tests that carry over to Windows, run by the Linux test drivers of
# $(BUILD) against both Windows builds under Wine (needs wine64 and wine32); not part of
# `make test`.
.PHONY: windows-test
windows-test: windows build
	bash tools/windows/run_windows_tests.sh $(BUILD) $(WINDOWS_BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
