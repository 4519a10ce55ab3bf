# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= 2
# The engine's sandbox cannot run as root; it is switched off only then.
ROOT_ENV := $(shell [ "$$(id -u)" -eq 0 ] && echo QTWEBENGINE_DISABLE_SANDBOX=1)

.PHONY: all deps build run test test-asan fuzz bench install package clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  env $(ROOT_ENV) $(BUILD)/stage/kestrova-vantorell; \
	else \
	  echo "No display found: starting Kestrova Vantorell under Xvfb (a virtual display)."; \
	  env $(ROOT_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/stage/kestrova-vantorell; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j$(JOBS)

# Every fuzz target for FUZZ_SECONDS each (clang's libFuzzer).
FUZZ_SECONDS ?= 30
fuzz: deps
	./scripts/run-fuzzers.sh $(FUZZ_SECONDS)

bench: build
	./bench/run.sh $(BUILD)

install: build
	cmake --install $(BUILD)

# A Debian package of the installed programs and data, left in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
