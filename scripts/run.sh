#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the server in the
# foreground (Ctrl+C stops it). Arguments are passed to the server.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/release"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DOSTRAVIX_TESTS=OFF

SERVER="$BUILD/bin/ostravix"
if [ ! -x "$SERVER" ]; then
  echo "Built the libraries in $BUILD; the server executable does not exist yet." >&2
  exit 0
fi
exec "$SERVER" "$@"
