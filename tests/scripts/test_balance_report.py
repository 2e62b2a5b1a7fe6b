"""The balance report as a designer runs it: a sweep cut into pieces and merged again in level
order, the same pieces over ssh, the journey's accounting, and what it says when it cannot run.
The runs use the real program on a few levels (QUILLFEN_BINARY, set by ctest)."""
import csv
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("QF_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
REPORT = SOURCE / "scripts" / "balance-report"
BINARY = os.environ.get("QUILLFEN_BINARY", str(SOURCE / "build" / "release" / "app" / "quillfen"))
sys.path.insert(0, str(SOURCE / "scripts"))
from balance import pieces, runner  # noqa: E402


def report(*args, env=None, unset=()):
    environment = {k: v for k, v in os.environ.items() if k not in unset}
    return subprocess.run([str(REPORT), "--binary", BINARY, *args], capture_output=True, text=True,
                          env=dict(environment, **(env or {})))


class Cutting(unittest.TestCase):
    def test_every_level_of_every_skill_is_in_exactly_one_piece_in_order(self):
        for levels, skills, slots in [(1000, 5, 10), (3, 2, 8), (7, 1, 3), (100, 3, 1), (1, 5, 15)]:
            with self.subTest(levels=levels, skills=skills, slots=slots):
                length = pieces.piece_length(levels, skills, slots)
                plan = pieces.sweep(1, levels, [1.0 - k / 10 for k in range(skills)], length)
                played = [(p.skill, lv) for p in plan for lv in range(p.first, p.last + 1)]
                expected = [(1.0 - k / 10, lv) for k in range(skills) for lv in range(1, levels + 1)]
                self.assertEqual(played, expected)
                if slots == 1:
                    self.assertEqual(len(plan), skills, "one slot plays each skill's range whole")
                else:
                    self.assertGreaterEqual(len(plan), min(slots, levels * skills), "every slot gets a piece")

    def test_ranges_and_skills_are_checked(self):
        self.assertEqual(pieces.parse_levels("3..9"), (3, 9))
        for bad in ["9..3", "0..5", "1-5", "..4", "a..b", "1..", "-2..4"]:
            with self.subTest(levels=bad), self.assertRaises(ValueError):
                pieces.parse_levels(bad)
        self.assertEqual(pieces.parse_skills("1,0.5,0"), [1.0, 0.5, 0.0])
        for bad in ["1.5", "-0.1", "1,x", "0.5,0.5", ""]:
            with self.subTest(skills=bad), self.assertRaises(ValueError):
                pieces.parse_skills(bad)


class ProgressLine(unittest.TestCase):
    def test_it_tells_pieces_levels_rate_and_time_left(self):
        now = [100.0]
        out = io.StringIO()
        plan = pieces.sweep(1, 40, [1.0], 10)
        progress = runner.Progress(plan, out, every=10.0, clock=lambda: now[0])
        self.assertEqual(progress.line(), "pieces 0/4, levels 0/40, 0.0 levels/s, ? left")
        now[0] = 104.0
        progress.pieces_done, progress.levels_done = 1, 10
        self.assertEqual(progress.line(), "pieces 1/4, levels 10/40, 2.5 levels/s, 12s left")
        progress.show()
        now[0] = 105.0
        progress.show()  # in a log, at most one line every ten seconds
        progress.show(final=True)
        self.assertEqual(out.getvalue().count("\n"), 2)
        self.assertEqual(runner.duration(3725), "1h02m")
        self.assertEqual(runner.duration(185), "3m05s")


class Sweeps(unittest.TestCase):
    """Levels 1..3 at a skill that plays them cleanly and one that loses level 2 twice before it
    completes it."""
    ARGS = ["--levels", "1..3", "--skills", "1,0.2"]

    @classmethod
    def setUpClass(cls):
        cls.tmp = pathlib.Path(tempfile.mkdtemp(prefix="quillfen-balance-"))
        cls.one = report(*cls.ARGS, "--jobs", "1", "--out", str(cls.tmp / "one"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def csv_of(self, name):
        return (self.tmp / name / "balance.csv").read_bytes()

    def test_one_job_plays_each_skill_whole_in_level_order(self):
        self.assertEqual(self.one.returncode, 0, self.one.stderr)
        rows = list(csv.DictReader(io.StringIO(self.csv_of("one").decode())))
        ended = [(r["skill"], int(r["level"])) for r in rows if r["result"] != "lost"]
        self.assertEqual(ended, [(s, lv) for s in ("1", "0.2") for lv in (1, 2, 3)])
        self.assertIn(("0.2", "2", "lost", "2"), [(r["skill"], r["level"], r["result"], r["try"]) for r in rows],
                      "the weak bot loses level 2 twice (after a change of tuning, pick levels where it loses)")
        summary = json.loads((self.tmp / "one" / "summary.json").read_text())
        self.assertEqual((summary["pieces"], summary["levelsPlayed"]), (2, 6))
        self.assertIn("levels/s", self.one.stderr)
        self.assertTrue((self.tmp / "one" / "balance.png").stat().st_size > 10_000)

    def test_eight_jobs_of_one_level_each_give_the_same_csv_byte_for_byte(self):
        eight = report(*self.ARGS, "--jobs", "8", "--out", str(self.tmp / "eight"))
        self.assertEqual(eight.returncode, 0, eight.stderr)
        self.assertEqual(json.loads((self.tmp / "eight" / "summary.json").read_text())["pieces"], 6)
        self.assertEqual(self.csv_of("eight"), self.csv_of("one"))

    def test_the_same_pieces_on_hosts_give_the_same_csv(self):
        # ':' is this machine (GNU parallel runs it without ssh); alpha and beta go through the
        # real ssh road of parallel to a stand-in that runs the command here, with no $SHELL
        # set, as in a CI job (parallel's remote road once ran nothing then and exited 0).
        ssh = {"PARALLEL_SSH": str(SOURCE / "tests" / "scripts" / "local-ssh")}
        for name, hosts, seen in [("local-twice", ":\n:\n", [":"]), ("two-hosts", "2/alpha\n2/beta\n", ["alpha", "beta"])]:
            with self.subTest(hosts=name):
                hosts_file = self.tmp / f"{name}.hosts"
                hosts_file.write_text(hosts)
                run = report(*self.ARGS, "--hosts", str(hosts_file), "--piece-levels", "1", "--out",
                             str(self.tmp / name), env=ssh, unset=("SHELL",))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(self.csv_of(name), self.csv_of("one"))
                self.assertEqual(sorted(json.loads((self.tmp / name / "summary.json").read_text())["hosts"]), seen)

    def test_a_failing_piece_fails_the_report_and_says_where_to_look(self):
        run = subprocess.run([str(REPORT), "--binary", "/bin/false", *self.ARGS, "--jobs", "2", "--out",
                              str(self.tmp / "failing")], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("status 1", run.stderr)
        self.assertIn("parallel.log", run.stderr)
        self.assertFalse((self.tmp / "failing" / "balance.csv").exists())

    def test_mistaken_options_stop_before_anything_runs(self):
        for args in [["--levels", "5..2"], ["--skills", "2"], ["--jobs", "0"], ["--journey", "--levels", "4..9"],
                     ["--hosts", str(self.tmp / "no-such-file")]]:
            with self.subTest(args=args):
                run = report(*args, "--out", str(self.tmp / "mistaken"))
                self.assertEqual(run.returncode, 2, run.stderr)
        self.assertFalse((self.tmp / "mistaken").exists())


class Journey(unittest.TestCase):
    def test_the_player_buys_what_the_diamonds_pay_and_the_store_adds_up(self):
        with tempfile.TemporaryDirectory(prefix="quillfen-journey-") as tmp:
            run = report("--journey", "--levels", "1..3", "--skills", "1", "--out", tmp)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(pathlib.Path(tmp) / "journey.csv") as f:
                rows = [r for r in csv.DictReader(f) if r["result"] != "lost"]
            self.assertEqual([int(r["level"]) for r in rows], [1, 2, 3])
            bank = 0
            for r in rows:
                spent, won = int(r["spent"]), int(r["diamonds"])
                self.assertEqual(spent, bank // 1000 * 1000, f"level {r['level']} buys every step the store pays")
                bank = bank - spent + won
                self.assertEqual(int(r["bank"]), bank)
            self.assertGreater(sum(int(r["spent"]) for r in rows), 0)
            self.assertTrue((pathlib.Path(tmp) / "journey.png").exists())


if __name__ == "__main__":
    unittest.main()
