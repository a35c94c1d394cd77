# The libFuzzer options scripts/fuzz.sh passes. Sourced, not run.

# fuzz_options <caller's options...>: sets FUZZ_OPTIONS to the caller's options, led by
# -timeout=10 unless the caller gives a timeout, so that a hanging input is reported in
# seconds rather than after libFuzzer's default of 20 minutes.
fuzz_options() {
  FUZZ_OPTIONS=("$@")
  local option
  for option in "$@"; do
    [[ "$option" == -timeout=* ]] && return 0
  done
  FUZZ_OPTIONS=(-timeout=10 "$@")
}
