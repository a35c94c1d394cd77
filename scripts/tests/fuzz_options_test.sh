#!/usr/bin/env bash
# Checks the libFuzzer options that scripts/fuzz.sh passes for the caller's options and a
# target's options file.
set -euo pipefail
source "$(dirname "$0")/../fuzz_options.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%s\n' '# the frames reach 1 MiB' '-max_len=1048576' '' '-len_control=0  # grow at once' > "$work/target.options"

status=0
# expect "<options file or empty>" "<caller's options>" "<options passed>": options
# separated by single spaces.
expect() {
  local given=() passed
  [ -n "$2" ] && read -ra given <<<"$2"
  fuzz_options "$1" ${given[@]+"${given[@]}"}
  passed="${FUZZ_OPTIONS[*]}"
  if [ "$passed" != "$3" ]; then
    echo "for '$2' with '$1': passed '$passed', expected '$3'" >&2
    status=1
  fi
}

expect "" "" "-timeout=10"
expect "" "-max_total_time=60" "-timeout=10 -max_total_time=60"
expect "" "-timeout=3" "-timeout=3"
expect "" "-max_total_time=60 -timeout=0" "-max_total_time=60 -timeout=0"
expect "" "-jobs=2 -rss_limit_mb=4096" "-timeout=10 -jobs=2 -rss_limit_mb=4096"
# A file or folder argument is no timeout option.
expect "" "crash-timeout=5" "-timeout=10 crash-timeout=5"
# The target's options come between, each unless the caller gives it.
expect "$work/target.options" "-max_total_time=60" "-timeout=10 -max_len=1048576 -len_control=0 -max_total_time=60"
expect "$work/target.options" "-max_len=100 -timeout=5" "-len_control=0 -max_len=100 -timeout=5"
expect "$work/none.options" "" "-timeout=10"
exit $status
