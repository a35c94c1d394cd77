#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite. The threading tests under
# ThreadSanitizer (scripts/tsan.sh) need a second full build, which would take the CI run
# past its time budget on two cores; OSTRAVIX_WITH_TSAN=1 runs them here as well.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/test"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DOSTRAVIX_SANITIZE=address,undefined
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300

if [ "${OSTRAVIX_WITH_TSAN:-0}" = 1 ]; then "$ROOT/scripts/tsan.sh"; fi
