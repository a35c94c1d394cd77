#!/usr/bin/env bash
# Checks the layering of the core library and of video/ over their includes: each folder
# includes only the folders listed before it (folders joined by "|" stand side by side and
# include none of each other), platform/ and the outside C headers the folder binds; core/
# comes before every folder of video/. Tests may also include their subsystem's shared
# helpers (core/tests/, video/tests/). Prints every include that breaks the rule and fails
# when there is one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

status=0

# check_folders <subsystem> <folders in order> <always allowed> <allowed in tests>
# Every argument but the first is a regular expression's alternatives or a list of folders.
# One awk pass over every file of every folder (a process per include is slow on a busy
# machine): the allowed prefixes follow from the folder's place in the list.
check_folders() {
  local subsystem=$1 folders=$2 always=$3 tests=$4 files=() dirs=()
  read -r -a dirs <<<"${folders//|/ }"
  while IFS= read -r -d '' file; do files+=("$file"); done < <(find "${dirs[@]/#/$subsystem/}" -type f \
    \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)
  # The patterns go through the environment: awk -v would take their backslashes as escapes.
  ALWAYS=$always TESTS=$tests awk -v subsystem="$subsystem" -v folders="$folders" '
    BEGIN {
      always = ENVIRON["ALWAYS"]; tests = ENVIRON["TESTS"]
      n = split(folders, order, " ")
      for (i = 1; i <= n; i++) { m = split(order[i], side, "|"); for (j = 1; j <= m; j++) rank[side[j]] = i }
    }
    FNR == 1 {
      split(FILENAME, parts, "/"); folder = parts[2]; allowed = "^(" always "|" subsystem "/" folder "/"
      for (f in rank) if (rank[f] < rank[folder]) allowed = allowed "|" subsystem "/" f "/"
      if (folder == "i18n") allowed = allowed "|outside/localization\\.h"
      if (FILENAME ~ /\/tests\//) allowed = allowed "|" tests
      allowed = allowed ")"
    }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
      include = $0; sub(/^[^"]*"/, "", include); sub(/".*/, "", include)
      if (include !~ allowed) {
        printf "%s includes \"%s\", outside the folders before %s/\n", FILENAME, include, folder > "/dev/stderr"
        failed = 1
      }
    }
    END { exit failed }
  ' "${files[@]}"
}

# Nothing may sit at the top of a subsystem but its CMake file and the module wiring.
check_top() {
  local subsystem=$1 file
  while IFS= read -r file; do
    case "$(basename "$file")" in
      CMakeLists.txt | "${subsystem}_modules.h" | "${subsystem}_modules.cpp") ;;
      *) echo "$file sits at the top of $subsystem/; it belongs in one of its folders" >&2; status=1 ;;
    esac
  done < <(find "$subsystem" -maxdepth 1 -type f)
}

check_folders core "base serialization config threading i18n net http|protocol" "platform/" \
  "core/tests/|platform/tests/" || status=1
# video/'s bindings include the C headers of the outside libraries and of the hardware
# decoder library they load.
check_folders video "libraries pictures bitstream decoders encoders" \
  "platform/|core/|outside/[a-z_]+\\.h\$|quicksync/qrv32_quicksync\\.h\$" \
  "video/tests/|core/tests/|platform/tests/" || status=1
check_top core
check_top video

[ $status -eq 0 ] && echo "core and video layers: every include points down the folder list"
exit $status
