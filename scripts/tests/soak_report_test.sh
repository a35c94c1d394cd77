#!/usr/bin/env bash
# Checks the soak's verdict (scripts/soak_report.py) on made-up samples and summaries.
set -euo pipefail
report="$(dirname "$0")/../soak_report.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
# expect <exit> <rss growth %> <sent> <answered> <failed> [lockstep: true or false]
expect() {
  local want="$1" growth="$2" sent="$3" answered="$4" failed="$5" lockstep="${6:-true}" got=0
  printf 'seconds,rss_kb,fds,threads\n0,1000,10,5\n30,1000,10,5\n60,%d,10,5\n' $((1000 + growth * 10)) > "$work/soak.csv"
  printf '{"sessions":2,"fps":1,"lockstep":%s,"exit":0,"frames_sent":%d,"frames_answered":%d,"frames_unanswered":%d,"frames_failed":%d}\n' \
    "$lockstep" "$sent" "$answered" $((sent - answered)) "$failed" > "$work/summary.json"
  /usr/bin/python3 "$report" --csv "$work/soak.csv" --summary "$work/summary.json" --plot "$work/soak.png" \
    --seconds 60 --load-exit 0 --daemon-exit 0 > "$work/out" || got=$?
  if [ "$got" != "$want" ]; then
    echo "growth $growth%, $answered of $sent answered, $failed failed, lockstep $lockstep: exit $got, expected $want" >&2
    cat "$work/out" >&2
    status=1
  fi
}

expect 0 1 100 100 0
expect 1 10 100 100 0
expect 1 1 100 100 1
# In lockstep an unanswered frame is a lost answer, however few.
expect 1 1 100 99 0
expect 1 1 100 50 0
# Fewer frames than the rate asks for (a daemon behind on a busy machine) pass when all are answered.
expect 0 1 40 40 0
# Without lockstep nothing tells a lost answer from a replaced frame.
expect 1 1 100 100 0 false
exit $status
