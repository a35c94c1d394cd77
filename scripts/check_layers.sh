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

for i in "${!layers[@]}"; do
  layer=${layers[$i]}
  allowed="platform/"
  for ((j = 0; j <= i; j++)); do allowed+="|core/${layers[$j]}/"; done
  [ "$layer" = i18n ] && allowed+="|outside/localization\\.h"
  while IFS= read -r file; do
    test_allowed="$allowed"
    case "$file" in */tests/*) test_allowed+="|core/tests/|platform/tests/" ;; esac
    while IFS= read -r include; do
      if ! grep -Eq "^(${test_allowed})" <<<"$include"; then
        echo "$file includes \"$include\", outside the layers before ${layer}/" >&2
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "core/$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \))
done

# Nothing may sit at the top of core/ but its CMake file and the module wiring.
while IFS= read -r file; do
  case "$(basename "$file")" in
    CMakeLists.txt | core_modules.h | core_modules.cpp) ;;
    *) echo "$file sits at the top of core/; it belongs in a layer folder" >&2; status=1 ;;
  esac
done < <(find core -maxdepth 1 -type f)

[ $status -eq 0 ] && echo "core layers: every include points down the layer list"
exit $status
