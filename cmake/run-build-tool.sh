#!/bin/sh
# Runs one of the project's own programs at build time (the manual, the
# pictograms, the initial data): the offscreen platform, and the LeakSanitizer
# suppressions the tests use (Qt's own leaks are not the program's; sanitizer
# builds only read them).
set -e
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-suppressions.txt:fast_unwind_on_malloc=0:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$@"
