#!/bin/sh
# Runs one test executable with a private, throw-away home.
set -e
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mervik-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" \
       QT_QPA_PLATFORM=offscreen MERVIK_TEST_TMP="$tmp" MERVIK_LX610K=simulator
# Qt's own leaks are not the program's (sanitizer builds only read this).
# Full stacks on allocation, so that a suppression matches Qt's leaks only.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-suppressions.txt:fast_unwind_on_malloc=0:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset DISPLAY WAYLAND_DISPLAY
# Never reach the developer's own session bus (and so the real keyring);
# keyring tests start a private one.
unset DBUS_SESSION_BUS_ADDRESS
"$@"
