#!/usr/bin/env bash
# The tree's static gates, one line each: "[gate] NAME ok" or "[gate] NAME FAILED" with what failed.
# The last line is "N passed, N failed", as the other runners print it.
set -uo pipefail
cd "$(dirname "$0")/.."

passed=0 failed=0
gate() {  # name, command...
  local name=$1; shift
  local out
  if out=$("$@" 2>&1); then
    echo "[gate] $name ok"; passed=$((passed + 1))
  else
    echo "[gate] $name FAILED"; echo "$out" | head -40; failed=$((failed + 1))
  fi
}

gate typescript npx --no-install tsc -p frontend --noEmit
gate prettier npx --no-install prettier --check --log-level warn frontend tests bench
# Native sources we own; the compiler's expected-output fixtures keep the bytes it writes.
gate clang-format bash -c 'set -o pipefail; git ls-files -z -- "*.cpp" "*.h" "*.hpp" "*.cc" ":!:deps/**" ":!:libvoxc/tests/fixtures/**" | xargs -0 clang-format --dry-run --Werror'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
