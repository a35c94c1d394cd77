#!/usr/bin/env bash
# Soak: the daemon under a steady load for a long while, watching its memory, files and
# threads. Starts `ostravix` with a temporary registry (announcing off) on a free loopback
# port, runs `ostravix-peer load` against it, samples the daemon's RSS, open file
# descriptors and threads every 10 s into a CSV and plots them (PNG). It passes when RSS
# grows less than 5% after the warm-up (the first 5 minutes; the first 20% of a run
# shorter than that) and every frame sent was answered without error. The load runs in
# lockstep: each session sends its next frame only once its last one is answered, so the
# daemon never replaces a frame and a frame left unanswered is an answer lost; a daemon
# that falls behind (a sanitizer build on a busy machine) is sent fewer frames instead.
#
#   scripts/soak.sh [--minutes 30 | --seconds S] [--build DIR] [--connections 8]
#                   [--sessions 8] [--fps 5] [--frame-size WxH] [--interval 10] [--out DIR]
#
# --build DIR: the build folder whose bin/ holds ostravix and ostravix-peer (default
# build/release, built here when missing; CI passes the test build). --sessions is per
# connection. The frames: OpenCV's sample clip (Debian's opencv-doc), or SOAK_VIDEO;
# --frame-size scales them before they are encoded. Results go to --out (default
# <build>/soak): soak.csv, soak.png, summary.json, progress.log, daemon.stderr.
# Exit status: 0 passed, 1 failed, 2 bad arguments or set-up, 77 no sample clip (skipped).
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=1800
build=""
connections=8
sessions=8
fps=5
frame_size=""
interval=10
out=""
video="${SOAK_VIDEO:-/usr/share/doc/opencv-doc/examples/data/vtest.avi}"
# Debian's interpreter: python3-matplotlib belongs to it, not to another python3 on PATH.
python=/usr/bin/python3

usage() { sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --sessions) sessions="$2"; shift 2 ;;
    --fps) fps="$2"; shift 2 ;;
    --frame-size) frame_size="$2"; shift 2 ;;
    --interval) interval="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) usage ;;
  esac
done

if [ ! -f "$video" ]; then
  echo "soak: skipped: no sample clip at $video (Debian's opencv-doc, see scripts/setup.sh)" >&2
  exit 77
fi
if ! "$python" -c 'import matplotlib' 2>/dev/null; then
  echo "soak: $python has no matplotlib: run scripts/setup.sh (python3-matplotlib)" >&2
  exit 2
fi

if [ -z "$build" ]; then
  build="$ROOT/build/release"
  if [ ! -x "$build/bin/ostravix" ] || [ ! -x "$build/bin/ostravix-peer" ]; then
    "$ROOT/scripts/setup.sh"
    configure_and_build "$build" -DCMAKE_BUILD_TYPE=Release -DOSTRAVIX_TESTS=OFF
  fi
fi
bin="$(cd "$build/bin" && pwd)"
out="${out:-$build/soak}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/ostravix-soak-XXXXXX")"
daemon_pid=""
load_pid=""
cleanup() {
  [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true
  if [ -n "$daemon_pid" ] && kill -0 "$daemon_pid" 2>/dev/null; then
    kill -TERM "$daemon_pid" 2>/dev/null || true
    wait "$daemon_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free port, chosen by the kernel a moment ago.
port="$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
mkdir -m 0700 "$work/registry"
printf '%s\n' '[Software\Quorvane\Global\ServicesAnnouncement]' '"Activate"=dword:00000000' '' \
  '[Software\Quorvane Analytics\Config\TCP]' "\"Port\"=dword:$(printf '%08x' "$port")" > "$work/registry/HKLM.reg"
chmod 0600 "$work/registry/HKLM.reg"

export OSTRAVIX_REGISTRY_DIR="$work/registry"
(cd "$work" && exec "$bin/ostravix") 2> "$out/daemon.stderr" &
daemon_pid=$!
for _ in $(seq 1 100); do
  if "$bin/ostravix-peer" login --port "$port" > /dev/null 2>&1; then break; fi
  kill -0 "$daemon_pid" 2>/dev/null || { echo "soak: the daemon ended at start:" >&2; cat "$out/daemon.stderr" >&2; exit 1; }
  sleep 0.2
done

sample() {  # seconds since the start, RSS kB, file descriptors, threads
  local status
  status="$(cat "/proc/$daemon_pid/status" 2>/dev/null)" || return 0
  echo "$1,$(awk '/^VmRSS:/ {print $2}' <<<"$status"),$(ls "/proc/$daemon_pid/fd" | wc -l),$(awk '/^Threads:/ {print $2}' <<<"$status")"
}

# Answers still owed at the end are awaited while one comes at least every 10 s.
load_args=(load --port "$port" --connections "$connections" --sessions "$sessions" --fps "$fps"
           --seconds "$seconds" --video "$video" --server-pid "$daemon_pid" --lockstep --linger 10)
[ -n "$frame_size" ] && load_args+=(--frame-size "$frame_size")
echo "soak: $((connections * sessions)) sessions over $connections connections at $fps fps for $seconds s" \
     "against $bin/ostravix (pid $daemon_pid, port $port)" >&2
"$bin/ostravix-peer" "${load_args[@]}" > "$out/summary.json" 2> "$out/progress.log" &
load_pid=$!

echo "seconds,rss_kb,fds,threads" > "$out/soak.csv"
start=$SECONDS
next=0
while kill -0 "$load_pid" 2>/dev/null; do
  now=$(( SECONDS - start ))
  if [ "$now" -ge "$next" ] && [ "$now" -le "$seconds" ]; then
    sample "$now" >> "$out/soak.csv"
    next=$(( next + interval ))
  fi
  sleep 0.5
done
load_status=0
wait "$load_pid" || load_status=$?
load_pid=""
kill -TERM "$daemon_pid"
daemon_status=0
wait "$daemon_pid" || daemon_status=$?
daemon_pid=""

"$python" "$ROOT/scripts/soak_report.py" --csv "$out/soak.csv" --summary "$out/summary.json" \
  --plot "$out/soak.png" --seconds "$seconds" --load-exit "$load_status" --daemon-exit "$daemon_status"
