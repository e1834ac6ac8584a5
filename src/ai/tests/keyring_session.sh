#!/bin/sh
# Runs a program on a private session bus with an unlocked keyring (gnome-keyring's Secret Service), in a
# temporary home that is removed afterwards, so no test ever sees or touches the user's own keyring.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/vx-keyring-XXXXXX") || exit 1
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Without a display the keyring can never show a prompt that would wait for somebody.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- sh -c '
  printf vexorin-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  keyring=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk "{print \$2}")
  "$@"
  status=$?
  if [ -n "$keyring" ]; then
    kill "$keyring" 2>/dev/null
    while kill -0 "$keyring" 2>/dev/null; do sleep 0.05; done
  fi
  exit $status' sh "$@"
status=$?
rm -rf "$home"
exit $status
