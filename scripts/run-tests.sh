#!/usr/bin/env bash
# Runs every test runner and prints one closing line "N passed, N failed" over all of them.
# Exits non-zero when any test failed or a runner broke down without counting (a runner whose tests were not
# built breaks down).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-$PWD/build}
logs=$build/test-logs
mkdir -p "$logs"
# Tests never see the real user folders.
export VX_TEST_TMP=$(mktemp -d /tmp/vexorin-tests.XXXXXX)
export HOME=$VX_TEST_TMP/home XDG_DATA_HOME=$VX_TEST_TMP/data XDG_CONFIG_HOME=$VX_TEST_TMP/config \
       XDG_CACHE_HOME=$VX_TEST_TMP/cache XDG_RUNTIME_DIR=$VX_TEST_TMP/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

passed=0 failed=0 broken=0
count() {  # runner name, passed, failed, exit code
  echo "[$1] $2 passed, $3 failed"
  passed=$((passed + $2)); failed=$((failed + $3))
  if [ "$4" -ne 0 ] && [ "$3" -eq 0 ]; then echo "[$1] exited $4 without a failed test"; broken=1; fi
}

# Native tests (GoogleTest through CTest).
ctest --test-dir "$build/native" -j "$(nproc)" --output-on-failure --timeout 600 --no-tests=error \
  > "$logs/ctest.log" 2>&1
rc=$?
tail -n 40 "$logs/ctest.log" | grep -E "tests (passed|failed)|Failed|\*\*\*" || true
total=$(grep -oE 'tests failed out of [0-9]+' "$logs/ctest.log" | grep -oE '[0-9]+$' || echo 0)
bad=$(grep -oE '[0-9]+ tests failed out of' "$logs/ctest.log" | grep -oE '^[0-9]+' || echo 0)
count ctest $((total - bad)) "$bad" "$rc"

# node's test runner: the emcc-built modules, then the end-to-end suite (one file at a time).
run_node_tests() {  # name, files...
  local name=$1; shift
  node --test --test-reporter=tap "$@" > "$logs/$name.log" 2>&1
  local rc=$?
  grep -E '^not ok' "$logs/$name.log" | head -20 || true
  local p f
  p=$(grep -E '^# pass [0-9]+' "$logs/$name.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  f=$(grep -E '^# fail [0-9]+' "$logs/$name.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  count "$name" "$p" "$f" "$rc"
}
mapfile -t module_tests < <(find libvoxc Highlight -name '*.test.mjs' -not -path '*/node_modules/*' | sort)
run_node_tests node-modules "${module_tests[@]}"

# Page logic (Vitest).
npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json" > "$logs/vitest.log" 2>&1
rc=$?
grep -E 'FAIL|✗|×' "$logs/vitest.log" | head -20 || true
read -r p f < <(node -e '
  try { const r = require(process.argv[1]); console.log(r.numPassedTests, r.numFailedTests); }
  catch { console.log(0, 0); }' "$logs/vitest.json")
count vitest "$p" "$f" "$rc"

# End to end in Chromium and in the real window (node's runner with playwright-core; one file at a time).
mapfile -t e2e_tests < <(find tests/e2e -name '*.e2e.mjs' | sort)
node --test --test-concurrency=1 --test-reporter=tap "${e2e_tests[@]}" > "$logs/e2e.log" 2>&1
rc=$?
# Each failure with the lines that say why (the TAP block after it), so a red run can be read from its log.
grep -E -A24 '^\s*not ok' "$logs/e2e.log" | head -120 || true
p=$(grep -E '^# pass [0-9]+' "$logs/e2e.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
f=$(grep -E '^# fail [0-9]+' "$logs/e2e.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
count e2e "$p" "$f" "$rc"

# Gates: the page's strict type check, Prettier and clang-format, one test each.
scripts/check-gates.sh > "$logs/gates.log" 2>&1
rc=$?
grep -E -A40 '^\[gate\] .* FAILED' "$logs/gates.log" | head -60 || true
read -r p f < <(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/gates.log" | tail -1 | awk '{print $1, $3}')
count gates "${p:-0}" "${f:-1}" "$rc"

# Fuzz smoke: every fuzz target builds (clang, in build/fuzz) and runs for a short while without a finding.
fuzz_seconds=${VX_FUZZ_SMOKE_SECONDS:-20}
VX_FUZZ_BUILD=$build/fuzz scripts/fuzz.sh "$fuzz_seconds" > "$logs/fuzz.log" 2>&1
rc=$?
grep -E '^\[fuzz\]' "$logs/fuzz.log" | grep FAILED || true
read -r p f < <(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/fuzz.log" | tail -1 | awk '{print $1, $3}')
count fuzz "${p:-0}" "${f:-1}" "$rc"

rm -rf "$VX_TEST_TMP"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
