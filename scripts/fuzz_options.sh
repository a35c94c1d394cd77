# The libFuzzer options scripts/fuzz.sh passes. Sourced, not run.

# fuzz_options <target's options file, or ""> <caller's options...>: sets FUZZ_OPTIONS to
# -timeout=10 unless the caller gives a timeout (so that a hanging input is reported in
# seconds rather than after libFuzzer's default of 20 minutes), then the target's own
# options that the caller does not give (<target>.options beside its source: one option a
# line, '#' for comments; a larger -max_len for the targets that read frames and
# configurations), then the caller's options.
fuzz_options() {
  local file="$1" option line name
  shift
  FUZZ_OPTIONS=()
  local given=" "
  for option in "$@"; do given+="${option%%=*} "; done
  [[ "$given" == *" -timeout "* ]] || FUZZ_OPTIONS+=(-timeout=10)
  if [ -n "$file" ] && [ -f "$file" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      line="${line%%#*}"
      line="${line//[[:space:]]/}"
      [ -z "$line" ] && continue
      name="${line%%=*}"
      [[ "$given" == *" $name "* ]] || FUZZ_OPTIONS+=("$line")
    done < "$file"
  fi
  FUZZ_OPTIONS+=("$@")
}
