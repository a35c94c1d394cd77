#!/usr/bin/env bash
# Checks the libFuzzer options that scripts/fuzz.sh passes for the caller's options.
set -euo pipefail
source "$(dirname "$0")/../fuzz_options.sh"

status=0
# expect "<caller's options>" "<options passed>": options separated by single spaces.
expect() {
  local given=() passed
  [ -n "$1" ] && read -ra given <<<"$1"
  fuzz_options ${given[@]+"${given[@]}"}
  passed="${FUZZ_OPTIONS[*]}"
  if [ "$passed" != "$2" ]; then
    echo "for '$1': passed '$passed', expected '$2'" >&2
    status=1
  fi
}

expect "" "-timeout=10"
expect "-max_total_time=60" "-timeout=10 -max_total_time=60"
expect "-timeout=3" "-timeout=3"
expect "-max_total_time=60 -timeout=0" "-max_total_time=60 -timeout=0"
expect "-jobs=2 -rss_limit_mb=4096" "-timeout=10 -jobs=2 -rss_limit_mb=4096"
# A file or folder argument is no timeout option.
expect "crash-timeout=5" "-timeout=10 crash-timeout=5"
exit $status
