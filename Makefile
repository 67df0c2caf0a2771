# Korvia Viewer: the two commands every user needs are `make run` and `make test`.
SHELL := /bin/bash
.DEFAULT_GOAL := run

BUILD      := build
BUILD_TEST := build-test
JOBS       ?= 2
FILES      ?=

.PHONY: deps ui ui-test host host-test run test bench dev clean

deps:
	@tools/install-deps.sh

# The UI bundle the host embeds; the engine patch runs first so its output is always current.
ui: deps
	@node tools/patch-engine.mjs
	@node tools/copy-text-assets.mjs
	@cd ui && npx vite build --logLevel warn

host: ui
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

host-test: ui
	@cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DKORVIA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_TEST) -j$(JOBS)

run: host
	@tools/run.sh $(FILES)

test: deps
	@tools/run-tests.sh

bench: host
	@tools/bench/run.sh

dev: deps
	@node tools/copy-text-assets.mjs
	@cd ui && npx vite

clean:
	rm -rf $(BUILD) $(BUILD_TEST) ui/dist
