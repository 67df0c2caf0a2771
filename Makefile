# Korvia Viewer: the two commands every user needs are `make run` and `make test`.
SHELL := /bin/bash
.DEFAULT_GOAL := run

BUILD      := build
BUILD_TEST := build-test
JOBS       ?= 2
FILES      ?=
PREFIX     ?= $(HOME)/.local
BUILD_PACKAGE := build-package
BUILD_FUZZ := build-fuzz
FUZZ_SECONDS ?= 60
# What `make install` wrote, kept apart from CMake's own manifest, which every install overwrites.
MANIFEST   ?= $(BUILD)/installed-files.txt

.PHONY: deps ui ui-test host host-test run test bench fuzz dev clean install uninstall package release-archive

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

# Installs under PREFIX (default ~/.local); DESTDIR stages the tree elsewhere. MANIFEST lists every
# file written, which `make uninstall` removes again.
install: host
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	@cp $(BUILD)/install_manifest.txt "$(MANIFEST)"

uninstall:
	@DESTDIR="$(DESTDIR)" tools/uninstall.sh "$(MANIFEST)"

# A Debian package from a Release build of its own; distribution builds carry no update key.
package: ui
	@cmake -S . -B $(BUILD_PACKAGE) -DCMAKE_BUILD_TYPE=Release -DKORVIA_BUILD_TESTS=OFF \
	  -DKORVIA_UPDATE_PUBKEY= -DKORVIA_UPDATE_MANIFEST_URL= -DKORVIA_UPDATE_TESTING=OFF >/dev/null
	@cmake --build $(BUILD_PACKAGE) -j$(JOBS)
	@cd $(BUILD_PACKAGE) && cpack

# The program tree as an update artifact, from the build's own settings (its update key included).
release-archive: host
	@tools/release-archive.sh $(BUILD)

bench: host
	@tools/bench/run.sh

# libFuzzer targets (fuzz/), each run FUZZ_SECONDS from its seed corpus; not part of `make test`.
# A crash leaves its input as $(BUILD_FUZZ)/crash-* and stops the run.
fuzz:
	@cmake -S fuzz -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD_FUZZ) -j$(JOBS)
	@for target in arguments stores path_header; do \
	  echo "== fuzz $$target ($(FUZZ_SECONDS) s)"; \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$target; \
	  if ! $(BUILD_FUZZ)/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=262144 \
	    -print_final_stats=1 -artifact_prefix=$(BUILD_FUZZ)/ $(BUILD_FUZZ)/corpus/$$target \
	    fuzz/corpus/$$target >$(BUILD_FUZZ)/$$target.log 2>&1; then \
	    tail -n 40 $(BUILD_FUZZ)/$$target.log; exit 1; \
	  fi; \
	  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' $(BUILD_FUZZ)/$$target.log; \
	done

dev: deps
	@node tools/copy-text-assets.mjs
	@cd ui && npx vite

clean:
	rm -rf $(BUILD) $(BUILD_TEST) $(BUILD_PACKAGE) $(BUILD_FUZZ) build-update-test ui/dist
