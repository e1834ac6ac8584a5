#!/usr/bin/env bash
# Builds the WebAssembly modules (compiler and highlighter) with emscripten.
set -euo pipefail
out=$1
jobs=${2:-$(nproc)}
cd "$(dirname "$0")/.."
# emcc's optimiser needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$out"
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -Wno-dev > "$out/../cmake-wasm.log" 2>&1 || { cat "$out/../cmake-wasm.log"; exit 1; }
cmake --build "$out" -j "$jobs"
