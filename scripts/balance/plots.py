"""The balance report's sheets of plots: the sweep (how each skill fares level by level, with no
purchases) and the journeys (one player per skill who buys every upgrade the diamonds pay for).

Rows are the level lines of the game (`level`, `result`, `multiplier`, ...) with the `skill`
they were played at. Level by level figures are averaged over blocks of levels, so that a sweep
of a thousand levels reads as well as one of a hundred.
"""
import matplotlib

matplotlib.use("Agg")  # no screen needed
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402

PRICE = 1000        # diamonds per purchase (SkillManager)
PER_STEP = 11       # purchases per +200 power: ten fill the bar, the eleventh raises the power
STEP_POWER = 200


def block_size(levels):
    """Levels averaged together: at most about 25 blocks over the range."""
    for size in (10, 20, 25, 50, 100, 200, 250, 500):
        if levels <= 25 * size:
            return size
    return 1000


def by_skill(rows):
    out = {}
    for r in rows:
        out.setdefault(r["skill"], []).append(r)
    return out


def block_means(rows, key, block, first):
    """(block centre, mean of `key`) over the completed levels of each block that has any."""
    sums = {}
    for r in rows:
        if r["result"] == "completed":
            b = (r["level"] - first) // block
            total, n = sums.get(b, (0.0, 0))
            sums[b] = (total + r[key], n + 1)
    return ([first + b * block + (block - 1) / 2 for b in sorted(sums)],
            [sums[b][0] / sums[b][1] for b in sorted(sums)])


def win_rates(rows, block, first):
    """(block centre, completions over tries) per block."""
    tries = {}
    for r in rows:
        b = (r["level"] - first) // block
        won, n = tries.get(b, (0, 0))
        tries[b] = (won + (r["result"] == "completed"), n + 1)
    return ([first + b * block + (block - 1) / 2 for b in sorted(tries)],
            [tries[b][0] / tries[b][1] for b in sorted(tries)])


def ended(rows):
    """The last row of each level: completed, skipped after its lost tries, or stuck (it did not
    end in the frames a level may take)."""
    return [r for r in rows if r["result"] != "lost"]


def _finish(ax, title, ylabel, legend=True, xlabel=True):
    ax.set_title(title, fontsize=10)
    if xlabel:
        ax.set_xlabel("level")
    ax.set_ylabel(ylabel)
    ax.grid(alpha=0.3)
    if legend and ax.get_legend_handles_labels()[0]:
        ax.legend(fontsize=8)


def _step_lines(ax, top, first):
    """Dashed lines at the diamonds that pay for whole power steps (at most about eight)."""
    step = PRICE * PER_STEP
    steps = int(top // step)
    every = max(1, -(-steps // 8))
    for k in range(every, steps + 1, every):
        ax.axhline(k * step, color="grey", lw=0.5, ls="--")
        ax.text(first, k * step, f"+{STEP_POWER * k} power", fontsize=7, va="bottom", color="grey")


def sweep_sheet(rows, first, last, path):
    """Win rate, score, multiplier and diamonds per block of levels for every skill, the
    diamonds a player would gather against the upgrade prices, and each skill's totals."""
    block = block_size(last - first + 1)
    fig, axes = plt.subplots(3, 2, figsize=(12, 13))
    (win, score), (multi, diams), (bank, table) = axes
    totals = []
    for i, (skill, runs) in enumerate(by_skill(rows).items()):
        style = dict(color=f"C{i}", marker=".", label=f"skill {skill:g}")
        win.plot(*win_rates(runs, block, first), **style)
        score.plot(*block_means(runs, "score", block, first), **style)
        multi.plot(*block_means(runs, "multiplier", block, first), **style)
        diams.plot(*block_means(runs, "diamonds", block, first), **style)
        gathered, xs, ys = 0, [], []
        for r in ended(runs):
            gathered += r["diamonds"]
            xs.append(r["level"])
            ys.append(gathered)
        bank.plot(xs, ys, color=f"C{i}", label=f"skill {skill:g}")
        completed = [r for r in runs if r["result"] == "completed"]
        totals.append([f"{skill:g}", f"{len(completed)}", f"{sum(r['result'] == 'skipped' for r in runs)}",
                       f"{sum(r['result'] == 'stuck' for r in runs)}", f"{sum(r['result'] != 'completed' for r in runs)}",
                       f"{sum(r['multiplier'] for r in completed) / max(1, len(completed)):.2f}",
                       f"{gathered:,}"])
    _step_lines(bank, max((max(line.get_ydata(), default=0) for line in bank.get_lines()), default=0), first)
    _finish(win, f"Win rate (completions per try, blocks of {block} levels)", "win rate")
    _finish(score, "Score of completed levels (block mean)", "score")
    _finish(multi, "Multiplier reached (block mean)", "multiplier")
    _finish(diams, "Diamonds won per completed level (block mean)", "diamonds")
    _finish(bank, f"Diamonds gathered vs upgrade price ({PRICE} a purchase, {PER_STEP} per +{STEP_POWER})",
            "diamonds", legend=False)
    bank.legend(fontsize=8, loc="lower right")  # the step labels sit at the left
    bank.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:,.0f}"))
    win.set_ylim(0, 1.05)
    table.axis("off")
    table.set_title(f"Levels {first} to {last}, no purchases", fontsize=10)
    if totals:
        t = table.table(cellText=totals, loc="upper center",
                         colLabels=["skill", "won", "skipped", "stuck", "lost tries", "mean ×", "diamonds"])
        t.auto_set_font_size(False)
        t.set_fontsize(9)
        t.scale(1, 1.6)
    fig.suptitle(f"Quillfen balance, levels {first}..{last}")
    fig.tight_layout(rect=(0, 0, 1, 0.98))  # room for the title
    fig.savefig(path, dpi=90)
    plt.close(fig)


def journey_sheet(journeys, reference, first, last, path):
    """For one player per skill who buys every upgrade the diamonds pay for: the power level, the
    multiplier and the diamonds won (each beside the same skill without purchases, when
    `reference` has it), and the diamonds left in store, over the levels."""
    block = block_size(last - first + 1)
    fig, (power, multi, won, bank) = plt.subplots(4, 1, figsize=(12, 16), sharex=True)
    plain = by_skill(reference)
    for i, (skill, runs) in enumerate(by_skill(journeys).items()):
        colour = f"C{i}"
        levels = ended(runs)
        power.step([r["level"] for r in levels], [r["power"] for r in levels], where="post", color=colour,
                   label=f"skill {skill:g}")
        for ax, key in ((multi, "multiplier"), (won, "diamonds")):
            ax.plot(*block_means(runs, key, block, first), color=colour, marker=".", label=f"skill {skill:g}, buying")
            if skill in plain:
                ax.plot(*block_means(plain[skill], key, block, first), color=colour, ls="--", alpha=0.7,
                        label=f"skill {skill:g}, no purchases")
        bank.plot([r["level"] for r in levels], [r["bank"] for r in levels], color=colour, lw=0.8,
                  label=f"skill {skill:g}")
    _finish(power, f"Power level in play (800 at the start, +{STEP_POWER} per {PER_STEP} purchases)", "power",
            xlabel=False)
    _finish(multi, f"Multiplier reached (block mean of {block} levels)", "multiplier", xlabel=False)
    _finish(won, f"Diamonds won per completed level (block mean of {block} levels)", "diamonds", xlabel=False)
    _finish(bank, "Diamonds left in store after each level (what the next level's purchases can spend)", "diamonds")
    fig.suptitle(f"Quillfen journeys: a player who buys every upgrade, levels {first}..{last}")
    fig.tight_layout(rect=(0, 0, 1, 0.98))  # room for the title
    fig.savefig(path, dpi=90)
    plt.close(fig)
