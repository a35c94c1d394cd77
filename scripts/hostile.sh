#!/usr/bin/env bash
# The hostile-client attacks against the release build: the attacks of the hostile-client
# tests (tools/tests/faults/hostile_*_test.cpp), one after another, each against a daemon
# of its own beside its calm clients, and one table of their figures: the calm session's
# frames/s and the health answers' p50/p99 before and during the attack, the service
# thread's CPU time per attack unit (frame, request, connection), and the daemon's memory
# before, at its peak (VmHWM) and 10 s after the attackers left. The first row is the calm
# clients with no attack, the floor of the figures. It fails when an attack fails a
# verdict of the tests, and on this build also when the memory still held 10 s after the
# attackers left is above twice the figure before or above the attack's allowance.
#
#   scripts/hostile.sh [--build DIR] [--seconds S] [--filter PATTERN] [--out FILE]
#
# --build DIR: the build folder whose bin/ holds hostile_tests and the daemon (default
# build/release, configured as the benchmarks' release build and its hostile_tests built
# here). --seconds: how long each timed attack presses (default 4). --filter: a GoogleTest
# filter naming the attacks (default *HostileTest.*, the heavy attacks' HeavyHostileTest
# among them; HostileTest.DISABLED_SessionCostsByConfiguration, no attack, runs only when
# the filter names it). --out: the figures, a JSON object a line (default
# <build>/hostile/hostile.jsonl); the tests' own output goes beside it as hostile.log. The
# attacks need a network namespace each (CAP_SYS_ADMIN), as the fault tests do.
# Exit status: 0 every attack passed, 1 one failed, 2 bad arguments or set-up.
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=""
seconds=4
filter="*HostileTest.*"
out=""
python=/usr/bin/python3

usage() { sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --filter) filter="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) usage ;;
  esac
done

if [ -z "$build" ]; then
  build="$ROOT/build/release"
  "$ROOT/scripts/setup.sh"
  cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTRAVIX_BENCH=ON -DOSTRAVIX_TESTS=ON >/dev/null
  cmake --build "$build" -j "$JOBS" --target hostile_tests
fi
if [ ! -x "$build/bin/hostile_tests" ] || [ ! -x "$build/bin/ostravix" ]; then
  echo "hostile: no hostile_tests or ostravix in $build/bin" >&2
  exit 2
fi
out="${out:-$build/hostile/hostile.jsonl}"
mkdir -p "$(dirname "$out")"
log="$(dirname "$out")/hostile.log"
: > "$out"

echo "hostile: $filter against $build/bin/ostravix, $seconds s each; output in $log" >&2
# Every disabled case runs here, as the calm row does: the session costs only when named.
gtest_filter="HostileTest.DISABLED_NoAttack:$filter"
costs="HostileTest.DISABLED_SessionCostsByConfiguration"
case ":${filter%%-*}:" in
  *":$costs:"*) ;;
  *) if [[ "$filter" == *-* ]]; then gtest_filter+=":$costs"; else gtest_filter+="-$costs"; fi ;;
esac
status=0
OSTRAVIX_HOSTILE_REPORT="$out" OSTRAVIX_HOSTILE_SECONDS="$seconds" \
  "$build/bin/hostile_tests" --gtest_also_run_disabled_tests --gtest_filter="$gtest_filter" \
  > "$log" 2>&1 || status=$?
grep -E '^\[ +(OK|FAILED|SKIPPED) +\] (Heavy)?Hostile' "$log" >&2 || true

"$python" - "$out" <<'EOF'
import json, sys

rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
rows.sort(key=lambda r: r["attack"] != "none")  # the calm clients alone first
head = ["attack", "units", "calm frames/s before, during", "health p50 ms before, during",
        "health p99 ms before, during", "service ms per unit", "memory MiB before, peak, after 10 s",
        "failed"]
table = [head]
for r in rows:
    unanswered = f" ({r['health_unanswered']} unanswered)" if r["health_unanswered"] else ""
    table.append([
        r["attack"],
        f"{r['units']} {r['unit']}".strip() + f" in {r['seconds']:.1f} s",
        f"{r['fps_calm']:.2f}, {r['fps_during']:.2f}",
        f"{r['health_p50_calm_ms']:.1f}, {r['health_p50_during_ms']:.1f}",
        f"{r['health_p99_calm_ms']:.1f}, {r['health_p99_during_ms']:.1f}{unanswered}",
        f"{r['service_ms_per_unit']:.3f}",
        f"{r['rss_before_mib']:.0f}, {r['peak_mib']:.0f}, {r['retained_mib']:.0f} (allowed +{r['allowed_mib']:.0f})",
        r["failed"] or "-",
    ])
widths = [max(len(row[i]) for row in table) for i in range(len(head))]
for n, row in enumerate(table):
    print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
    if n == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
if rows:
    print(f"\nService thread: \"{rows[0]['service_thread']}\" (the daemon's main thread, which runs its loop).")
EOF

if [ "$status" -ne 0 ]; then
  echo "hostile: an attack failed (see $log)" >&2
  exit 1
fi
