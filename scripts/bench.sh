#!/usr/bin/env bash
# Builds the release build with benchmarks and runs every benchmark. Each prints our
# figure, a reference measured in the same run, and their ratio. BENCH_ONLY=<name> runs
# only bench_<name> (end_to_end, scaled_jpeg, ...); arguments go to every benchmark run.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/bench"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DOSTRAVIX_TESTS=OFF -DOSTRAVIX_BENCH=ON
for b in "$BUILD"/bin/bench_${BENCH_ONLY:-*}; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
