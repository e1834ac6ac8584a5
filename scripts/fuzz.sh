#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build/fuzz and runs each for SECONDS, seeded with the fixture corpora; inputs that reach new code are kept
# in build/fuzz/corpus/TARGET for the next run, and a failing input lands in build/fuzz/artifacts. The terminal
# decoder of the page runs as a node loop beside them. Prints each target's executions and ends with
# "N passed, N failed" (one per target).
#   scripts/fuzz.sh [SECONDS] [TARGET...]        (make fuzz FUZZ_SECONDS=N)
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
seconds=${1:-60}
shift || true
build=${VX_FUZZ_BUILD:-$repo/build/fuzz}
jobs=${JOBS:-$(nproc)}
mkdir -p "$build"

native_targets=(json_reader_fuzz voxc_parse_fuzz voxc_attr_fuzz highlight_fuzz dispatcher_fuzz)
all_targets=("${native_targets[@]}" terminal_decoder)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

passed=0 failed=0
fail() {  # target, text
  echo "[fuzz] $1: FAILED: $2"
  failed=$((failed + 1))
}

if ! cmake -S . -B "$build" -DVX_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_OUTPUT_DIR="$build/out" -Wno-dev > "$build/cmake.log" 2>&1; then
  tail -n 30 "$build/cmake.log"
  echo "0 passed, ${#targets[@]} failed"
  exit 1
fi
if ! cmake --build "$build" -j "$jobs" --target fuzz_targets > "$build/build.log" 2>&1; then
  grep -E "error|Error" "$build/build.log" | head -n 30
  echo "0 passed, ${#targets[@]} failed"
  exit 1
fi

# Seeds: the fixture corpora, with the bytes in front that a target reads as its choices.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{json_reader_fuzz,voxc_parse_fuzz,voxc_attr_fuzz,highlight_fuzz,dispatcher_fuzz}
mapfile -t vx_files < <(find libvoxc/tests/fixtures tests/fixtures Highlight/tests/corpus -name '*.vx' | sort)
n=0
for f in "${vx_files[@]}"; do
  n=$((n + 1))
  cp "$f" "$seeds/voxc_attr_fuzz/$n.vx"
  { printf '\002'; cat "$f"; } > "$seeds/voxc_parse_fuzz/$n.vx"           # IDE mode
  { printf '\000\001\100'; cat "$f"; } > "$seeds/highlight_fuzz/$n.vx"    # 岚枢, inline styles, state 0
done
cp fuzz/seeds/json/* Highlight/HighlightSettings/*.json "$seeds/json_reader_fuzz/"
# Inputs that once failed, kept as seeds.
cp fuzz/seeds/highlight/* "$seeds/highlight_fuzz/"
cp fuzz/seeds/voxc/* "$seeds/voxc_parse_fuzz/"
cp fuzz/seeds/attr/* "$seeds/voxc_attr_fuzz/"
for f in Highlight/HighlightSettings/json-syntax.json; do
  { printf '\002\001\100'; cat "$f"; } > "$seeds/highlight_fuzz/json-syntax.json"
done
# One call of every row: byte 1 numbers the row, the payload carries every argument name the table uses.
payload='{"apiKey":"k","branch":"b","branchName":"b","cols":80,"commitId":"c","content":"x","cwd":"/","data":"d",'
payload+='"dest":"/d","filePath":"a.vx","id":"i","limit":3,"maxResults":3,"message":"m","mode":"soft","name":"n",'
payload+='"newPath":"/n","oldPath":"/o","path":"/p","presetId":"p","projectPath":"/p","query":"q","remote":"r",'
payload+='"rows":24,"scaleFactor":1.5,"setUpstream":true,"shell":"bash","src":"/s","staged":false,"url":"u"}'
for row in $(seq 0 63); do
  { printf '\002'; printf "\\$(printf '%03o' "$row")"; printf '%s' "$payload"; } > "$seeds/dispatcher_fuzz/row$row"
done
printf '\006greet\000{"name":"\\u4e16"}' > "$seeds/dispatcher_fuzz/by-name"
printf '\001\000bytes' > "$seeds/dispatcher_fuzz/bytes"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  log=$build/$target.log
  if [ "$target" = terminal_decoder ]; then
    if node fuzz/terminal_fuzz.mjs "$seconds" > "$log" 2>&1; then
      echo "[fuzz] $target: $(tail -n 1 "$log" | sed 's/^terminal decoder fuzz: //')"
      passed=$((passed + 1))
    else
      fail "$target" "$(tail -n 2 "$log" | tr '\n' ' ')"
    fi
    continue
  fi
  binary=$build/targets/$target
  [ -x "$binary" ] || { fail "$target" "no such target"; continue; }
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  options=()
  case $target in
    voxc_attr_fuzz) options=(-dict="$repo/fuzz/voxc.dict" -close_fd_mask=1) ;;  # the compiler's trace lines
    voxc_*) options=(-dict="$repo/fuzz/voxc.dict") ;;
    json_reader_fuzz) options=(-dict="$repo/fuzz/json.dict") ;;
  esac
  "$binary" "${options[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus" "$seeds/$target" > "$log" 2>&1
  rc=$?
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  if [ "$rc" -eq 0 ]; then
    echo "[fuzz] $target: $runs runs in $seconds s, corpus $(find "$corpus" -type f | wc -l) inputs, no failure"
    passed=$((passed + 1))
  else
    fail "$target" "exit $rc after $runs runs; $(grep -m1 -E 'ERROR|SUMMARY|runtime error|==[0-9]+==' "$log" || tail -n 1 "$log") (log: $log)"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
