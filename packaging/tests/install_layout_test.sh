#!/usr/bin/env bash
# `cmake --install` of the build into a temporary prefix lays out the program folder and
# nothing of the tests, and writes the unit with that prefix's program.
# Usage: install_layout_test.sh <build folder> <cmake> [<OSTRAVIX_INSTALL_VCA_STANDIN>]
set -euo pipefail
build="$1"
cmake="$2"
vca_standin="${3:-OFF}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failed=0
expect() {
  if [ ! -e "$prefix/$1" ]; then
    echo "missing: $1"
    failed=1
  fi
}
expect bin/ostravix
expect bin/libQRVAnalytics.so
expect bin/libQRV32CodecJPEG.so
expect bin/libQRV32ImageUtils.so
expect bin/libQRV32Codecs.so
expect bin/FaceDetection.xml
expect bin/Fisheye/32bit/libQRV32DewarpImmervision1.so
expect bin/Fisheye/32bit/libIMV1.so
case "$(uname -m)" in x86_64 | amd64) expect bin/libQRV32QuickSync.so ;; esac
expect lib/sysusers.d/ostravix.conf
expect share/doc/ostravix/operations.md

unit="$prefix/lib/systemd/system/ostravix.service"
if ! grep -qx "ExecStart=$prefix/bin/ostravix" "$unit"; then
  echo "the unit does not start $prefix/bin/ostravix:"
  grep -n "ExecStart" "$unit" || true
  failed=1
fi

# The stand-in VCA SDK only when asked for.
if [ "$vca_standin" = ON ]; then
  expect bin/libVCA5Lib.so
elif [ -e "$prefix/bin/libVCA5Lib.so" ]; then
  echo "installed without being asked: bin/libVCA5Lib.so"
  failed=1
fi

# Nothing but the program's own files: no test, fixture or benchmark.
unexpected="$(find "$prefix/bin" -type f \( -name '*test*' -o -name '*fixture*' -o -name '*bench*' -o -name '*_replay' \))"
if [ -n "$unexpected" ]; then
  echo "test files installed:"
  echo "$unexpected"
  failed=1
fi

exit "$failed"
