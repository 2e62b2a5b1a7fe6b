"""Runs the pieces of a balance run side by side through GNU parallel, on this machine or on the
machines of a --sshloginfile, and gathers the level lines of each piece.

Every value reaches parallel as an argument of its own, and the game's command line is given to
it quoted (-q): a host name, a path or a skill is never read by a shell of ours, and parallel
quotes the command again for the remote shell when a piece runs over ssh.
"""
from dataclasses import dataclass, field
import csv
import json
import os
import pathlib
import subprocess
import sys
import time


LEVEL_FRAMES = 7200  # a level takes the bot about 2,400 frames


class RunFailed(RuntimeError):
    """A piece did not finish, or the runner could not be started; the message says which and
    where its log is."""


@dataclass
class RunStats:
    wall_seconds: float = 0.0
    levels: int = 0              # levels that ended for good (completed, skipped or stuck)
    tries: int = 0               # every try, lost ones included
    frames: int = 0              # frames simulated
    hosts: list = field(default_factory=list)  # where pieces ran (':' is this machine)

    @property
    def levels_per_second(self):
        return self.levels / self.wall_seconds if self.wall_seconds > 0 else 0.0


def duration(seconds):
    """A short human duration: 45s, 3m05s, 1h02m."""
    s = int(round(seconds))
    if s < 60:
        return f"{s}s"
    if s < 3600:
        return f"{s // 60}m{s % 60:02d}s"
    return f"{s // 3600}h{s % 3600 // 60:02d}m"


class Progress:
    """The progress line: pieces done, levels done, levels per second and the time left at that
    rate. On a terminal it is redrawn in place; in a log it is printed every `every` seconds."""

    def __init__(self, pieces, stream=sys.stderr, every=10.0, clock=time.monotonic):
        self.pieces_total = len(pieces)
        self.levels_total = sum(p.levels for p in pieces)
        self.pieces_done = 0
        self.levels_done = 0
        self.stream = stream
        self.every = every
        self.clock = clock
        self.started = clock()
        self.shown = None
        self.in_place = hasattr(stream, "isatty") and stream.isatty()

    def line(self):
        elapsed = self.clock() - self.started
        rate = self.levels_done / elapsed if elapsed > 0 else 0.0
        left = duration((self.levels_total - self.levels_done) / rate) if rate > 0 else "?"
        return (f"pieces {self.pieces_done}/{self.pieces_total}, levels {self.levels_done}/{self.levels_total}, "
                f"{rate:.1f} levels/s, {left} left")

    def show(self, final=False):
        now = self.clock()
        if self.in_place:
            if final or self.shown is None or now - self.shown >= 0.2:
                self.stream.write("\r\033[K" + self.line() + ("\n" if final else ""))
                self.stream.flush()
                self.shown = now
        elif final or self.shown is None or now - self.shown >= self.every:
            self.stream.write(self.line() + "\n")
            self.stream.flush()
            self.shown = now


def parallel_command(binary, pieces_file, joblog, jobs=None, hosts=None):
    """The GNU parallel command line that plays every piece listed in `pieces_file` (index,
    skill, levels, buys: tab-separated). `jobs` is the number of pieces run at once on each
    machine (None: parallel's default, each machine's cores); `hosts` a --sshloginfile."""
    cmd = ["parallel", "--will-cite", "--line-buffer", "--colsep", "\t", "--tagstring", "{1}",
           "--halt", "soon,fail=1", "--joblog", str(joblog), "--arg-file", str(pieces_file)]
    if jobs is not None:
        cmd += ["--jobs", str(jobs)]
    if hosts is not None:
        cmd += ["--sshloginfile", str(hosts)]
    # Explicit options throughout, so that a piece does not depend on the game's defaults. A
    # level that does not end in three times what a level takes is reported stuck and the piece
    # goes on.
    cmd += ["-q", str(binary), "--headless", "--fps", "60", "--autoplay", "--autoplay-skill", "{2}",
            "--levels", "{3}", "--autoplay-buy={4}", "--level-frames", str(LEVEL_FRAMES)]
    return cmd


def parallel_environment(env=None):
    """The environment parallel runs in. Over ssh, parallel starts each command through the
    login shell named by $SHELL; where that is unset (a CI job, cron) it ran nothing at all and
    still exited 0, so a plain POSIX shell is named for it."""
    env = dict(os.environ if env is None else env)
    if not env.get("SHELL") and not env.get("PARALLEL_SHELL"):
        env["PARALLEL_SHELL"] = "/bin/sh"
    return env


def run(pieces, binary, workdir, jobs=None, hosts=None, stream=sys.stderr):
    """Plays `pieces` and returns (their level lines, one list a piece in the order of `pieces`,
    and the RunStats). The game's log and parallel's messages go to `workdir`/parallel.log, and
    every line of the pieces, as it comes, to `workdir`/lines.txt (what a run that failed or was
    stopped had gathered). Raises RunFailed when a piece fails or parallel cannot run."""
    workdir = pathlib.Path(workdir)
    workdir.mkdir(parents=True, exist_ok=True)
    pieces_file, joblog, log_file = workdir / "pieces.tsv", workdir / "joblog.tsv", workdir / "parallel.log"
    lines_file = workdir / "lines.txt"
    with open(pieces_file, "w") as f:
        for i, p in enumerate(pieces):
            f.write(f"{i}\t{p.skill:g}\t{p.level_range}\t{'true' if p.buys else 'false'}\n")
    joblog.unlink(missing_ok=True)  # parallel appends to an existing job log

    rows = [[] for _ in pieces]
    finished = [False] * len(pieces)
    stats = RunStats()
    progress = Progress(pieces, stream)
    progress.show()
    started = time.monotonic()
    with open(log_file, "w") as log, open(lines_file, "w") as gathered:
        try:
            proc = subprocess.Popen(parallel_command(binary, pieces_file, joblog, jobs, hosts),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log, text=True,
                                    env=parallel_environment())
        except FileNotFoundError:
            raise RunFailed("GNU parallel is not installed (scripts/deps.sh installs it)") from None
        with proc:
            for line in proc.stdout:
                gathered.write(line)
                tag, _, text = line.rstrip("\n").partition("\t")
                try:
                    i, record = int(tag), json.loads(text)
                except ValueError:
                    proc.kill()
                    raise RunFailed(f"unexpected output from a piece: {line.strip()!r} (log: {log_file})") from None
                if record.get("summary"):
                    finished[i] = True
                    stats.frames += record["frames"]
                    progress.pieces_done += 1
                else:
                    rows[i].append(record)
                    stats.tries += 1
                    if record["result"] != "lost":
                        progress.levels_done += 1
                progress.show()
    stats.wall_seconds = time.monotonic() - started
    stats.levels = progress.levels_done
    progress.show(final=True)

    failed = []
    if joblog.exists():
        with open(joblog, newline="") as f:
            for job in csv.DictReader(f, delimiter="\t"):
                if job["Host"] not in stats.hosts:
                    stats.hosts.append(job["Host"])
                if job["Exitval"] != "0" or job["Signal"] != "0":
                    failed.append(f"{job['Command']} on {job['Host']}: status {job['Exitval']}, signal {job['Signal']}")
    missing = [p for p, done in zip(pieces, finished) if not done]
    if failed or missing or proc.returncode != 0:
        what = "; ".join(failed) if failed else \
            f"{len(missing)} pieces did not finish (parallel exited with {proc.returncode})"
        raise RunFailed(f"{what} (log: {log_file})")
    return rows, stats
