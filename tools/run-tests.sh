#!/usr/bin/env bash
# Builds everything and runs every suite: host (ctest with sanitizers), UI type check, UI unit tests,
# browser tests (Chromium) and end-to-end tests (the real program on Xvfb). Ends with one line
# "N passed, N failed" summed over all suites and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
REPORTS=$ROOT/build-test/reports
mkdir -p "$REPORTS"

total_passed=0
total_failed=0
# Names of what failed, repeated just above the last line so a log's tail says what broke.
failures=()

record() { # suite passed failed
  printf '%-10s %s passed, %s failed\n' "$1:" "$2" "$3"
  total_passed=$((total_passed + $2))
  total_failed=$((total_failed + $3))
}

# Reads the counts from a vitest JSON report; a missing report means the run itself broke.
vitest_counts() { # suite report exit-code
  if [ -s "$2" ]; then
    read -r p f < <(node -e '
      const fs = require("fs");
      const [report, root, namesFile] = process.argv.slice(1);
      const r = JSON.parse(fs.readFileSync(report, "utf8"));
      const names = [];
      let broken = 0;
      for (const file of r.testResults) {
        const name = file.name.startsWith(root + "/") ? file.name.slice(root.length + 1) : file.name;
        // Suites that failed to load count as failures too.
        if (file.status === "failed" && file.assertionResults.length === 0) {
          broken += 1;
          names.push(name + " (did not load)");
        }
        for (const t of file.assertionResults) if (t.status === "failed") names.push(name + " > " + t.fullName);
      }
      fs.writeFileSync(namesFile, names.map((n) => n + "\n").join(""));
      console.log(r.numPassedTests, r.numFailedTests + broken);' \
      "$2" "$ROOT/ui" "$2.failed")
    while IFS= read -r name; do failures+=("$1: $name"); done <"$2.failed"
    if [ "$3" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
    record "$1" "$p" "$f"
  else
    record "$1" 0 1
  fi
}

run_vitest() { # suite config
  local report=$REPORTS/$1.json
  rm -f "$report"
  (cd ui && npx vitest run ${2:+--config "$2"} --reporter=default --reporter=json \
      --outputFile.json="$report")
  vitest_counts "$1" "$report" $?
}

echo "== UI build"
if ! make --no-print-directory ui; then
  record "ui-build" 0 1
fi

echo "== UI type check"
if (cd ui && npx tsc -p tsconfig.json --noEmit); then record "typecheck" 1 0; else record "typecheck" 0 1; fi

echo "== Host suites (sanitizers)"
if make --no-print-directory host-test; then
  out=$(ctest --test-dir build-test --output-on-failure -j2 2>&1)
  echo "$out" | tail -n 40
  line=$(echo "$out" | grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' | tail -n 1)
  if [ -n "$line" ]; then
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    all=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    # Skipped cases (a check that cannot apply as root, say) are neither passed nor failed.
    skipped=$(echo "$out" | grep -c '(Skipped)$' || true)
    record "host" $((all - failed - skipped)) "$failed"
    while IFS= read -r name; do failures+=("host: $name"); done < <(echo "$out" |
      sed -n '/The following tests FAILED:/,$p' | grep -E '^[[:space:]]+[0-9]+ - ' | sed -E 's/^[[:space:]]+//')
  else
    record "host" 0 1
  fi
else
  record "host" 0 1
fi

echo "== UI unit suites"
run_vitest unit ""

echo "== Browser suites (Chromium)"
run_vitest browser vitest.browser.config.ts

echo "== End-to-end suites (the real program)"
if make --no-print-directory host >/dev/null; then
  if [ -f ui/vitest.e2e.config.ts ]; then
    run_vitest e2e vitest.e2e.config.ts
  fi
  echo "== Install, package and update suites (the built program, and a build of its own for updates)"
  run_vitest install vitest.install.config.ts
else
  record "e2e" 0 1
  record "install" 0 1
fi

for name in "${failures[@]}"; do echo "failed: $name"; done
echo "${total_passed} passed, ${total_failed} failed"
[ "$total_failed" -eq 0 ]
