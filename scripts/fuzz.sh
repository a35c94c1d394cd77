#!/usr/bin/env bash
# Fuzzes one target for real with clang's libFuzzer, starting from its seed corpus and the
# seeds the target makes itself (too large to keep in the corpus folder: core/tests/fuzz_seeds.h).
#   scripts/fuzz.sh                 lists the targets
#   scripts/fuzz.sh <target> [libFuzzer options, e.g. -max_total_time=60]
# An input that runs longer than 10 s counts as a hang unless the options give -timeout. A
# target's <target>.options beside its source adds options of its own (a larger -max_len
# for the targets that read frames and configurations) unless the caller gives them.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/fuzz_options.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/fuzz"
CC=clang CXX=clang++ configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DOSTRAVIX_TESTS=OFF \
  -DOSTRAVIX_FUZZ=ON -DOSTRAVIX_SANITIZE=address,undefined

if [ $# -eq 0 ]; then
  ls "$BUILD/bin" | sed -n 's/_fuzzer$//p'
  exit 0
fi
target="$1"
shift
corpus=$(find "$ROOT" -path "$ROOT/build" -prune -o -type d -path "*/tests/fuzz/corpus/$target" -print | head -1)
work="$BUILD/corpus/$target"
mkdir -p "$work"
"$BUILD/bin/${target}_replay" --write-seeds "$work" >/dev/null
fuzz_options "${corpus%/corpus/$target}/$target.options" "$@"
exec "$BUILD/bin/${target}_fuzzer" "$work" "$corpus" "${FUZZ_OPTIONS[@]}"
