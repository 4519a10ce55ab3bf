# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
# As many jobs as the machine has cores; `make test JOBS=2` takes fewer.
JOBS ?= $(shell nproc)
# `make test WERROR=ON` fails the build on any compiler warning, as CI does.
WERROR ?= OFF

.PHONY: all deps deps-run build build-run run test test-asan fuzz bench install package clean

all: build

# Everything: the programs, the tests, the benchmarks and the package checks.
deps:
	./scripts/install-deps.sh test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON -DKV_WERROR=$(WERROR)
	cmake --build $(BUILD) -j$(JOBS)

# Only what running needs: the two programs and their data.
deps-run:
	./scripts/install-deps.sh run

build-run: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS)

run: build-run
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/stage/kestrova-vantorell; \
	else \
	  echo "No display found: starting Kestrova Vantorell under Xvfb (a virtual display)."; \
	  xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/stage/kestrova-vantorell; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF -DKV_WERROR=$(WERROR)
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j$(JOBS)

# Every fuzz target for FUZZ_SECONDS each (clang's libFuzzer).
FUZZ_SECONDS ?= 30
fuzz: deps
	./scripts/run-fuzzers.sh $(FUZZ_SECONDS)

bench: build
	./bench/run.sh $(BUILD)

install: build-run
	cmake --install $(BUILD)

# A Debian package of the installed programs and data, left in $(BUILD)/, checked with
# lintian (no error, no warning), appstreamcli and desktop-file-validate.
package: build
	cd $(BUILD) && cpack -G DEB
	./scripts/check-package.sh $(BUILD)/kestrova-vantorell_*_amd64.deb

clean:
	rm -rf $(BUILD)
