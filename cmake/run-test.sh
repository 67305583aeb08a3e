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
# Allocation stacks come from the frame-pointer unwinder: it stops in
# libraries built without frame pointers, but the suppressed Qt leaks are
# recognised by their first frames, and the full unwinder costs every
# allocation so much that the widget tests ran for minutes.  libsecret's leak
# is allocated through glib, deep below the frame that names it: tests that
# search the keyring ask for full stacks (FULL_LEAK_STACKS in
# mervik_add_qtest, which sets MERVIK_FULL_LEAK_STACKS).
fast_unwind=1
[ "${MERVIK_FULL_LEAK_STACKS:-0}" = 1 ] && fast_unwind=0
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-suppressions.txt:fast_unwind_on_malloc=$fast_unwind:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset DISPLAY WAYLAND_DISPLAY
# Never reach the developer's own session bus (and so the real keyring);
# keyring tests start a private one.
unset DBUS_SESSION_BUS_ADDRESS
"$@"
