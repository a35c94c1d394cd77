#!/usr/bin/env bash
# Builds a ThreadSanitizer build of its own and runs the tests labelled "threads" in it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/tsan"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTRAVIX_SANITIZE=thread \
  -DOSTRAVIX_THREAD_TESTS_ONLY=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target thread_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
ctest --test-dir "$BUILD" -j "$JOBS" -L threads --output-on-failure --timeout 300 --no-tests=ignore
