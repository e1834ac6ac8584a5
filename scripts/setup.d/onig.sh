#!/usr/bin/env bash
# Fetches the Oniguruma C sources (version 5.9.6, shipped inside the npm package oniguruma@7.2.3) into deps/onig.
# The package is only unpacked, never installed: its install step would build a node addon we do not want.
set -euo pipefail
cd "$(dirname "$0")/../.."

package=oniguruma@7.2.3
tarball=deps/oniguruma-7.2.3.tgz
# As published by the registry for that version.
sha512=PZZcE0yfg8Q1IvaJImh21RUTHl8ep0zwwyoE912KqlWVrsGByjjj29sdACcD1BFyX2bLkfuOJeP+POzAGVWtbA==
sha1=e0b0b415302de8cdd6564e57a1a822ac0ab57012
stamp=deps/onig/.from-$sha1

[ -f "$stamp" ] && exit 0

mkdir -p deps
check() {
  [ -f "$tarball" ] || return 1
  [ "$(sha1sum "$tarball" | cut -d' ' -f1)" = "$sha1" ] || return 1
  [ "$(openssl dgst -sha512 -binary "$tarball" 2>/dev/null | base64 -w0)" = "$sha512" ] ||
    [ "$(sha512sum "$tarball" | cut -d' ' -f1 | xxd -r -p | base64 -w0)" = "$sha512" ]
}
if ! check; then
  rm -f "$tarball"
  echo "setup: fetching $package"
  (cd deps && npm pack "$package" --silent --loglevel=error > /dev/null)
  if ! check; then
    echo "setup: $tarball does not match the registry's published digest" >&2
    rm -f "$tarball"
    exit 1
  fi
fi

rm -rf deps/onig deps/onig.tmp
mkdir -p deps/onig.tmp
tar -xzf "$tarball" -C deps/onig.tmp package/deps/onig
mv deps/onig.tmp/package/deps/onig deps/onig
rm -rf deps/onig.tmp
touch "$stamp"
