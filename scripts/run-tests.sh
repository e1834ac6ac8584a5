#!/usr/bin/env bash
# Runs every test suite and prints one closing line "N passed, N failed" over all of them, after the minutes each
# stage took. Exits non-zero when any test failed or a suite broke down without counting (a suite whose tests
# were not built breaks down).
#
# Suites run side by side, at most VX_TEST_LANES at once (default 2), in the order they are registered below;
# then the suites that must run alone, one after another with nothing beside them. Each suite writes its log into
# build/test-logs and its lines for the reader into a file of its own, printed whole, in registration order, once
# every suite ended. A suite shares nothing with the others (free ports, private displays and temp folders below
# $VX_TEST_TMP), so any two may run together.
#
# Adding a suite: write a function `suite_NAME` that runs the tests into "$logs/NAME.log", prints what a reader of
# a red run needs (its failures), and ends with `count NAME PASSED FAILED EXIT_CODE` (NAME with "-" for "_");
# then add `register NAME` among the registrations at the bottom (the longest suites first, so they start
# first), or `register_alone NAME` for a suite that times what it does or holds something machine-wide.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-$PWD/build}
logs=$build/test-logs
mkdir -p "$logs"
# The builds inside the tests (the fuzz targets, programs the compiler writes) keep the user's compiler cache.
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  config=${CCACHE_CONFIGPATH:-${XDG_CONFIG_HOME:-$HOME/.config}/ccache/ccache.conf}
  [ -f "$config" ] && export CCACHE_CONFIGPATH=$config
fi
# Tests never see the real user folders.
export VX_TEST_TMP=$(mktemp -d /tmp/vexorin-tests.XXXXXX)
export HOME=$VX_TEST_TMP/home XDG_DATA_HOME=$VX_TEST_TMP/data XDG_CONFIG_HOME=$VX_TEST_TMP/config \
       XDG_CACHE_HOME=$VX_TEST_TMP/cache XDG_RUNTIME_DIR=$VX_TEST_TMP/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
results=$VX_TEST_TMP/results
mkdir -p "$results"
lanes=${VX_TEST_LANES:-2}

# Inside a suite: its counts, kept for the closing line.
count() {  # suite name, passed, failed, exit code
  echo "[$1] $2 passed, $3 failed"
  if [ "$4" -ne 0 ] && [ "$3" -eq 0 ]; then echo "[$1] exited $4 without a failed test"; fi
  echo "$2 $3 $4" > "$results/$1.count"
}

# Minutes with one decimal from a number of seconds.
minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }

# ---- the suites ---------------------------------------------------------------------------------------------

# Native tests (GoogleTest through CTest).
suite_ctest() {
  ctest --test-dir "$build/native" -j "$(nproc)" --output-on-failure --timeout 600 --no-tests=error \
    > "$logs/ctest.log" 2>&1
  local rc=$?
  tail -n 40 "$logs/ctest.log" | grep -E "tests (passed|failed)|Failed|\*\*\*" || true
  local total bad
  total=$(grep -oE 'tests failed out of [0-9]+' "$logs/ctest.log" | grep -oE '[0-9]+$' || echo 0)
  bad=$(grep -oE '[0-9]+ tests failed out of' "$logs/ctest.log" | grep -oE '^[0-9]+' || echo 0)
  count ctest $((total - bad)) "$bad" "$rc"
}

# node's test runner over files, its TAP output in the suite's log.
node_tests() {  # name, node --test options and files...
  local name=$1; shift
  node --test --test-reporter=tap "$@" > "$logs/$name.log" 2>&1
  local rc=$?
  # Each failure with the lines that say why (the TAP block after it), so a red run can be read from its log.
  grep -E -A24 '^\s*not ok' "$logs/$name.log" | head -120 || true
  local p f
  p=$(grep -E '^# pass [0-9]+' "$logs/$name.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  f=$(grep -E '^# fail [0-9]+' "$logs/$name.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
  count "$name" "$p" "$f" "$rc"
}

# The emcc-built modules loaded by node.
suite_node_modules() {
  local files
  mapfile -t files < <(find libvoxc Highlight -name '*.test.mjs' -not -path '*/node_modules/*' | sort)
  node_tests node-modules "${files[@]}"
}

# End to end in Chromium and in the real window (node's runner with playwright-core), two files at a time. A
# file that must run alone (it times what it does, or holds something machine-wide) carries the line
# "// e2e: alone" and runs in the suite e2e-alone, after every other suite, one file at a time.
e2e_files() {  # alone|shared
  local f
  while IFS= read -r f; do
    if grep -q '^// e2e: alone' "$f"; then [ "$1" = alone ] && echo "$f"; else [ "$1" = shared ] && echo "$f"; fi
  done < <(find tests/e2e -name '*.e2e.mjs' | sort)
}
suite_e2e() {
  local files
  mapfile -t files < <(e2e_files shared)
  # node --test without files would look for tests anywhere below the current folder.
  if [ ${#files[@]} -eq 0 ]; then count e2e 0 0 0; return; fi
  node_tests e2e --test-concurrency="${VX_E2E_WORKERS:-2}" "${files[@]}"
}
suite_e2e_alone() {
  local files
  mapfile -t files < <(e2e_files alone)
  if [ ${#files[@]} -eq 0 ]; then count e2e-alone 0 0 0; return; fi
  node_tests e2e-alone --test-concurrency=1 "${files[@]}"
}

# Page logic (Vitest).
suite_vitest() {
  npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json" > "$logs/vitest.log" 2>&1
  local rc=$?
  grep -E 'FAIL|✗|×' "$logs/vitest.log" | head -20 || true
  local p f
  read -r p f < <(node -e '
    try { const r = require(process.argv[1]); console.log(r.numPassedTests, r.numFailedTests); }
    catch { console.log(0, 0); }' "$logs/vitest.json")
  count vitest "$p" "$f" "$rc"
}

# A runner script that ends with "N passed, N failed" and names its failures with "FAILED".
script_suite() {  # name, script and arguments...
  local name=$1; shift
  "$@" > "$logs/$name.log" 2>&1
  local rc=$?
  grep -E -A40 '^\[[^]]+\] .*FAILED' "$logs/$name.log" | head -60 || true
  local p f
  read -r p f < <(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$logs/$name.log" | tail -1 | awk '{print $1, $3}')
  count "$name" "${p:-0}" "${f:-1}" "$rc"
}

# Gates: the page's strict type check, Prettier and clang-format, one test each.
suite_gates() { script_suite gates scripts/check-gates.sh; }

# Fuzz smoke: every fuzz target builds (clang, in build/fuzz) and runs for a short while without a finding.
suite_fuzz() { VX_FUZZ_BUILD=$build/fuzz script_suite fuzz scripts/fuzz.sh "${VX_FUZZ_SMOKE_SECONDS:-20}"; }

# ---- running them -------------------------------------------------------------------------------------------

registered=() alone=()
register() { registered+=("$1"); }
register_alone() { alone+=("$1"); }

register e2e
register ctest
register fuzz
register node_modules
register vitest
register gates
register_alone e2e_alone

run_suite() {  # name
  local name=$1 begin=$SECONDS
  "suite_$name" > "$VX_TEST_TMP/$name.out" 2>&1
  echo "$((SECONDS - begin))" > "$results/$name.seconds"
}
running=0
for name in "${registered[@]}"; do
  while [ "$running" -ge "$lanes" ]; do wait -n; running=$((running - 1)); done
  run_suite "$name" &
  running=$((running + 1))
done
wait
for name in "${alone[@]}"; do run_suite "$name"; done

passed=0 failed=0 broken=0 stages=""
for name in "${registered[@]}" "${alone[@]}"; do
  cat "$VX_TEST_TMP/$name.out"
  shown=${name//_/-}
  if [ -f "$results/$shown.count" ]; then
    read -r p f rc < "$results/$shown.count"
  else
    echo "[$shown] ended without counting"; p=0; f=0; rc=1
  fi
  passed=$((passed + p)); failed=$((failed + f))
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then broken=1; fi
  stages+="${stages:+, }$shown $(minutes "$(cat "$results/$name.seconds" 2>/dev/null || echo 0)")"
done

# The minutes of every stage: the build's (written by the Makefile) and each suite's, run side by side.
[ -f "$build/stage-minutes.txt" ] && build_stages=$(paste -sd, "$build/stage-minutes.txt" | sed 's/,/, /g')
echo "[time] ${build_stages:+build: $build_stages; }tests ($lanes lanes): $stages; tests in all $(minutes "$SECONDS") min"
rm -rf "$VX_TEST_TMP"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
