# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= 2
# The engine's sandbox cannot run as root; it is switched off only then.
ROOT_ENV := $(shell [ "$$(id -u)" -eq 0 ] && echo QTWEBENGINE_DISABLE_SANDBOX=1)

.PHONY: all deps build run test bench install clean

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

bench: build
	./bench/run.sh $(BUILD)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
