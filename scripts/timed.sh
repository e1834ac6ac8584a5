#!/usr/bin/env bash
# Runs a build stage and notes its minutes: prints "[time] NAME M.M min" and adds "NAME M.M" to
# BUILD/stage-minutes.txt, which the test run repeats before its closing line.
#   scripts/timed.sh NAME BUILD COMMAND...
set -uo pipefail
name=$1 build=$2
shift 2
begin=$SECONDS
"$@"
rc=$?
took=$(awk -v s="$((SECONDS - begin))" 'BEGIN { printf "%.1f", s / 60 }')
mkdir -p "$build"
echo "$name $took" >> "$build/stage-minutes.txt"
echo "[time] $name $took min"
exit "$rc"
