#!/usr/bin/env bash
# Checks the layering of the core library over its includes: each folder of core/ includes
# only the layers listed before it, platform/ and (i18n) the localization library's C
# header; tests may also include the shared helpers of core/tests/. Prints every include
# that breaks the rule and fails when there is one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

layers=(base serialization config threading i18n net protocol)
status=0
files=()

# One awk pass over every file of every layer (a process per include is slow on a busy
# machine): the allowed prefixes follow from the layer's place in the list.
while IFS= read -r -d '' file; do files+=("$file"); done < <(find "${layers[@]/#/core/}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)
awk -v layers="${layers[*]}" '
  BEGIN { n = split(layers, order, " "); for (i = 1; i <= n; i++) rank[order[i]] = i }
  FNR == 1 {
    split(FILENAME, parts, "/"); layer = parts[2]; allowed = "^(platform/"
    for (j = 1; j <= rank[layer]; j++) allowed = allowed "|core/" order[j] "/"
    if (layer == "i18n") allowed = allowed "|outside/localization\\.h"
    if (FILENAME ~ /\/tests\//) allowed = allowed "|core/tests/|platform/tests/"
    allowed = allowed ")"
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    include = $0; sub(/^[^"]*"/, "", include); sub(/".*/, "", include)
    if (include !~ allowed) {
      printf "%s includes \"%s\", outside the layers before %s/\n", FILENAME, include, layer > "/dev/stderr"
      failed = 1
    }
  }
  END { exit failed }
' "${files[@]}" || status=1

# Nothing may sit at the top of core/ but its CMake file and the module wiring.
while IFS= read -r file; do
  case "$(basename "$file")" in
    CMakeLists.txt | core_modules.h | core_modules.cpp) ;;
    *) echo "$file sits at the top of core/; it belongs in a layer folder" >&2; status=1 ;;
  esac
done < <(find core -maxdepth 1 -type f)

[ $status -eq 0 ] && echo "core layers: every include points down the layer list"
exit $status
