#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite, then the threading tests under
# ThreadSanitizer in a build of their own (scripts/tsan.sh). OSTRAVIX_WITH_TSAN=0 leaves the
# second build out, for quicker local runs.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/test"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DOSTRAVIX_SANITIZE=address,undefined
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300

if [ "${OSTRAVIX_WITH_TSAN:-1}" != 0 ]; then "$ROOT/scripts/tsan.sh"; fi
