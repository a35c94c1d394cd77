"""The soak's verdict: reads the samples and the load's summary, draws the plot, prints
the figures and exits 0 when the run passed, 1 when it did not."""
import argparse
import csv
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

WARM_UP_SECONDS = 300
WARM_UP_SHARE = 0.2
RSS_GROWTH_LIMIT = 0.05


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--csv", required=True)
    ap.add_argument("--summary", required=True)
    ap.add_argument("--plot", required=True)
    ap.add_argument("--seconds", type=float, required=True)
    ap.add_argument("--load-exit", type=int, required=True)
    ap.add_argument("--daemon-exit", type=int, required=True)
    a = ap.parse_args()

    with open(a.csv) as f:
        rows = [{k: float(v) for k, v in row.items()} for row in csv.DictReader(f)]
    try:
        with open(a.summary) as f:
            summary = json.loads(f.read().strip().splitlines()[-1])
    except (OSError, ValueError, IndexError):
        summary = {}

    # Runs shorter than the warm-up measure after their first fifth instead.
    warm_up = WARM_UP_SECONDS if a.seconds >= WARM_UP_SECONDS else a.seconds * WARM_UP_SHARE
    after = [r for r in rows if r["seconds"] >= warm_up]
    failures = []
    growth = None
    if len(after) < 2:
        failures.append("fewer than two samples after the warm-up")
    else:
        base, last = after[0]["rss_kb"], after[-1]["rss_kb"]
        growth = (last - base) / base
        if growth >= RSS_GROWTH_LIMIT:
            failures.append("RSS grew %.1f%% after the warm-up" % (growth * 100))

    sent = summary.get("frames_sent", 0)
    answered = summary.get("frames_answered", 0)
    unanswered = summary.get("frames_unanswered")
    failed = summary.get("frames_failed")
    if a.load_exit != 0 or summary.get("exit") != 0:
        failures.append("the load tool ended with %d" % a.load_exit)
    if sent == 0:
        failures.append("no frame was sent")
    if failed != 0:
        failures.append("%s answers failed" % failed)
    # In lockstep no frame waits behind another, so none is replaced: an unanswered frame
    # was lost. Without it a lost answer could not be told from a replaced frame.
    if not summary.get("lockstep"):
        failures.append("the load did not run in lockstep")
    if unanswered != 0 or answered != sent:
        failures.append("answers lost: %s of %s frames unanswered" % (unanswered, sent))
    if a.daemon_exit != 0:
        failures.append("the daemon ended with %d on SIGTERM" % a.daemon_exit)

    draw(rows, warm_up, a.plot)
    latency = summary.get("latency_ms", {})
    process = summary.get("server_process", {})
    print("soak: %d s, %s sessions at %s fps" % (a.seconds, summary.get("sessions"), summary.get("fps")))
    # A daemon behind the rate is sent fewer frames: the share shows how far it kept up.
    planned = (summary.get("sessions") or 0) * (summary.get("fps") or 0) * a.seconds
    print("soak: frames sent %s (%s at the full rate), answered %s, unanswered %s, failed %s"
          % (sent, "%.0f%%" % (100.0 * sent / planned) if planned else "n/a", answered, unanswered, failed))
    print("soak: latency p50 %s ms, p99 %s ms, max %s ms; daemon CPU %s%% of one core"
          % (latency.get("p50"), latency.get("p99"), latency.get("max"), process.get("cpu_percent")))
    if rows:
        print("soak: RSS %d -> %d kB (after the %d s warm-up: %s), fds %d -> %d, threads %d -> %d"
              % (rows[0]["rss_kb"], rows[-1]["rss_kb"], warm_up,
                 "n/a" if growth is None else "%+.2f%%" % (growth * 100),
                 rows[0]["fds"], rows[-1]["fds"], rows[0]["threads"], rows[-1]["threads"]))
    print("soak: samples %s, plot %s" % (a.csv, a.plot))
    if failures:
        print("soak: FAILED: " + "; ".join(failures))
        return 1
    print("soak: passed")
    return 0


def draw(rows, warm_up, path):
    t = [r["seconds"] / 60 for r in rows]
    fig, axes = plt.subplots(3, 1, sharex=True, figsize=(8, 7))
    for ax, key, label in zip(axes, ("rss_kb", "fds", "threads"), ("RSS (MB)", "open files", "threads")):
        values = [r[key] / 1024 if key == "rss_kb" else r[key] for r in rows]
        ax.plot(t, values, marker=".")
        ax.axvline(warm_up / 60, color="grey", linestyle="--", linewidth=1)
        ax.set_ylabel(label)
        ax.grid(True, alpha=0.3)
    axes[0].set_title("ostravix under soak (dashed: end of warm-up)")
    axes[-1].set_xlabel("minutes")
    fig.tight_layout()
    fig.savefig(path, dpi=100)


if __name__ == "__main__":
    sys.exit(main())
