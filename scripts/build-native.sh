#!/usr/bin/env bash
# Configures and builds the native half (build/vexorin-ide, the native tests and the benchmarks).
#   scripts/build-native.sh BUILD [JOBS]
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
cd "$(dirname "$0")/.."
mkdir -p "$build"
cmake -S . -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev > "$build/cmake-native.log" 2>&1 ||
  { cat "$build/cmake-native.log"; exit 1; }
cmake --build "$build/native" -j "$jobs"
