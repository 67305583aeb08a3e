#!/bin/sh
# Runs one test executable with a private home, its own D-Bus session bus and
# an unlocked gnome-keyring, so Secret Service calls hit a real keyring.
set -e
here=$(dirname "$0")
exec "$here/run-test.sh" dbus-run-session -- sh -c '
  printf "test\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  exec "$@"' sh "$@"
