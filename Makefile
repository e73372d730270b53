# The commands the README promises. CMake does the building; this file installs
# what a fresh Debian machine lacks, then configures, builds and runs.

# What building and running needs (build, demo, run, install); what the tests, the fuzz and
# ThreadSanitizer runs, the benchmarks and the package add.
BUILD_PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev \
                  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
TEST_LIBS      := libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES  := $(TEST_LIBS) clang libclang-rt-14-dev libhamlib-utils \
                  desktop-file-utils appstream dpkg-dev file
# The optimised build carries the tests and benchmarks once their libraries are there.
WITH_TESTS ?= $(shell dpkg-query -W -f='$${Status}\n' $(TEST_LIBS) 2>/dev/null | \
                grep -c 'ok installed$$' | grep -qx $(words $(TEST_LIBS)) && echo ON || echo OFF)
# make install: where to, and (as usual) DESTDIR to stage it elsewhere.
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
TEST_DIR := build/test
REL_DIR  := build/release
FUZZ_DIR := build/fuzz
TSAN_DIR := build/tsan
# Seconds each fuzz program runs: for `make fuzz`, and in `make test`.
FUZZ_SECONDS      ?= 60
FUZZ_TEST_SECONDS ?= 20
# How long `make soak` searches, scans and serves network clients against the simulator.
SOAK_SECONDS      ?= 600
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The ThreadSanitizer runs: stop at the first report; the file says what Qt does unwatched.
TSAN_SETTINGS ?= halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp
# clang 14's ThreadSanitizer fails with "unexpected memory mapping" on kernels that randomise
# addresses with more bits than it knows; its programs run without that randomisation where
# the kernel allows it (the build too: listing a program's tests runs it).
TSAN_RUN := $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)

.PHONY: deps deps-build test build bench fuzz soak clean demo run tsan install package

# Installs only what is missing (as root or through sudo, or says what to do), and says nothing
# when everything is there.
deps-build: WANTED = $(BUILD_PACKAGES)
deps: WANTED = $(BUILD_PACKAGES) $(TEST_PACKAGES)
deps deps-build:
	@sh tools/install-packages $(WANTED)

# Every test in the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer), again in
# the optimised build, the threaded ones under ThreadSanitizer; then the fuzz programs.
test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTUNERIX_SANITIZE=ON >/dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory build
	cd $(REL_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory tsan
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_TEST_SECONDS)

# Optimised build without sanitizers, for running and measuring.
build: deps-build
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNERIX_SANITIZE=OFF \
	      -DTUNERIX_TESTS=$(WITH_TESTS) >/dev/null
	cmake --build $(REL_DIR) -j $(JOBS)

# ThreadSanitizer build (clang) of the tests labelled threaded: the window, the engine, the
# whole program; the programs the end-to-end tests start are built with it too.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	      -DTUNERIX_SANITIZE=OFF -DTUNERIX_TSAN=ON >/dev/null
	$(TSAN_RUN) cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS="$(TSAN_SETTINGS)" QT_QPA_PLATFORM=offscreen \
	  $(TSAN_RUN) ctest -L '^threaded$$' --no-tests=error --output-on-failure -j $(JOBS)

# The simulated receiver on a pseudo-terminal and Tunerix connected to it, in build/demo.
demo: build
	demo/run-demo.sh $(REL_DIR) build/demo

# Tunerix on a real receiver, with the user's settings and files (~/.config/Tunerix,
# ~/.local/share/Tunerix): started from / so that no Tunerix.ini of a folder takes their place.
run: build
	cd / && exec $(CURDIR)/$(REL_DIR)/ui/tunerix

# The libFuzzer programs (clang, AddressSanitizer, UndefinedBehaviorSanitizer), each run for
# FUZZ_SECONDS on its seeds in fuzz/corpus/ and on what earlier runs found.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	      -DTUNERIX_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Search, scan and tuning by two network clients for SOAK_SECONDS against ar8000-sim with a
# low fault rate, the line hanging up every min(180 s, SOAK_SECONDS/3); reports the commands,
# the receiver's failures, reconnects, late answers, network requests and the memory.
soak: deps
	$(MAKE) --no-print-directory build
	$(REL_DIR)/tests/e2e/tunerix-soak $(SOAK_SECONDS)

bench: deps
	$(MAKE) --no-print-directory build
	@for b in $(REL_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# The programs, desktop entry, icons, AppStream metadata and manual pages under PREFIX; sudo
# only for the copy, and only when the destination is not writable.
install: build
	@dest="$(DESTDIR)$(PREFIX)"; while [ ! -d "$$dest" ]; do dest=$$(dirname "$$dest"); done; \
	[ -w "$$dest" ] || root="$(SUDO)"; \
	$$root env DESTDIR="$(DESTDIR)" cmake --install $(REL_DIR) --prefix "$(PREFIX)" --strip

# The Debian package tunerix_<version>_<arch>.deb, in $(REL_DIR).
package: deps
	$(MAKE) --no-print-directory build
	cmake --build $(REL_DIR) --target package

clean:
	rm -rf build
