#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the server in the
# foreground (Ctrl+C stops it). Arguments are passed to the server.
#
# Its settings (the registry hives) stay in .run/registry of the work tree between runs,
# unless OSTRAVIX_REGISTRY_DIR names another folder; .run/ is also its working directory.
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/release"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DOSTRAVIX_TESTS=OFF

export OSTRAVIX_REGISTRY_DIR="${OSTRAVIX_REGISTRY_DIR:-$ROOT/.run/registry}"
mkdir -p -m 0700 "$ROOT/.run" "$OSTRAVIX_REGISTRY_DIR"
cd "$ROOT/.run"
exec "$BUILD/bin/ostravix" "$@"
