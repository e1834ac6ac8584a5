#!/usr/bin/env bash
# Regenerates the lexer's identifier character classes (Java identifier start and part) from ICU.
# Run once when the Unicode data should change; the outputs are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -o "$tmp/gen" "$here/gen_identifier_classes.cpp" $(pkg-config --cflags --libs icu-uc)
"$tmp/gen" "$here/../parse/identifier_chars.inc" "$here/../parse/identifier_chars.re"
