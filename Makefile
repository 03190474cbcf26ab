BUILD ?= build
JOBS ?= $(shell nproc)
# Options for the program: make run ARGS="--home DIR"
ARGS ?=
# The libFuzzer programs (clang): make fuzz runs each FUZZ_SECONDS; make test, FUZZ_SHORT_SECONDS.
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 600
FUZZ_SHORT_SECONDS ?= 20
# make test fuzzes from a fixed seed, so a failure there replays; make fuzz draws a new one.
FUZZ_SHORT_SEED ?= 1

.PHONY: build run test test-sanitize fuzz fuzz-build bench bootstrap clean format format-check \
  package package-check

bootstrap:
	@scripts/bootstrap

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) > /dev/null

build: bootstrap $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the program, its output kept in a log unless it fails.
run: bootstrap $(BUILD)/CMakeCache.txt
	@echo "Building tallowick (log: $(BUILD)/build-run.log) ..."
	@cmake --build $(BUILD) -j $(JOBS) --target tallowick > $(BUILD)/build-run.log 2>&1 || \
	  { tail -n 40 $(BUILD)/build-run.log; echo "Build failed; the whole log is $(BUILD)/build-run.log"; exit 1; }
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "Built $(BUILD)/tallowick, but there is no display here (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "Run it on a virtual display, with a run directory of your choice:"; \
	  echo "  xvfb-run -a $(BUILD)/tallowick --home /tmp/tallowick-home"; \
	  echo "To see and use its window, run it on Qt's VNC display and connect a VNC viewer to port 5900:"; \
	  echo "  QT_QPA_PLATFORM=vnc $(BUILD)/tallowick --home /tmp/tallowick-home"; \
	  echo "Options: make run ARGS=\"--home DIR\"  (see $(BUILD)/tallowick --help)"; \
	  exit 1; \
	fi
	$(BUILD)/tallowick $(ARGS)

test: build fuzz-build format-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	FUZZ_SEED=$(FUZZ_SHORT_SEED) tests/fuzz/run_fuzzers $(FUZZ_BUILD) $(FUZZ_SHORT_SECONDS)

fuzz-build: bootstrap
	@cmake -S . -B $(FUZZ_BUILD) -DTALLOWICK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# Each fuzz program from its seeds, in a scratch corpus under $$TMPDIR that is kept (its path is
# printed) for minimising and new seeds.
fuzz: fuzz-build
	FUZZ_KEEP=1 tests/fuzz/run_fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The same tests built with AddressSanitizer and UBSan (leak reports off: the toolkit's own).
test-sanitize: bootstrap
	cmake -S . -B $(BUILD)-sanitize -DTALLOWICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The crash test's long form: a worker killed at 1,000 random writes (CRASH_KILLS=N for
# another number, CRASH_SEED=S to replay a run).
CRASH_KILLS ?= 1000
.PHONY: crash
crash: bootstrap $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target crash_test crash_worker
	TALLOWICK_CRASH_KILLS=$(CRASH_KILLS) $(if $(CRASH_SEED),TALLOWICK_CRASH_SEED=$(CRASH_SEED)) \
	  $(BUILD)/tests/crash_test

# The Debian package $(BUILD)/tallowick_<version>_<arch>.deb (only the program is built),
# checked by lintian and appstreamcli (no network: the screenshot's address is not fetched).
package: bootstrap
	@cmake -S . -B $(BUILD) > /dev/null
	cmake --build $(BUILD) -j $(JOBS) --target tallowick dist_files
	cd $(BUILD) && cpack -G DEB
	desktop-file-validate dist/tallowick.desktop
	appstreamcli validate --no-net $(BUILD)/dist/*.metainfo.xml
	lintian --fail-on error $$(ls -t $(BUILD)/tallowick_*.deb | head -n 1)

# The newcomer's test of the package in two fresh Debian 12 roots (scripts/package-check;
# needs root and FRESH_DEBIAN=path of the fresh-debian tool). Not part of make test.
package-check:
	JOBS=$(JOBS) scripts/package-check

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Every C++ file as clang-format writes it (the .clang-format at the root); make test checks it.
format-check: bootstrap
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h') || \
	  { echo "Some files are not formatted: run make format"; exit 1; }

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
