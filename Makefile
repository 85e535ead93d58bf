BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build setup configure data clean refservice online-player

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

data: build
	@cmake --build $(BUILD) --target data

run: data
	@cd $(BUILD) && ./qorvu

# The reference online service for a local online game (see tools/refservice/run_local.sh).
refservice:
	@bash tools/refservice/run_local.sh

# One of two local games against it: make online-player P=1, then P=2 in another terminal.
P ?= 1
online-player: data
	@BUILD=$(abspath $(BUILD)) bash tools/refservice/local_player.sh $(P)

test: data
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
