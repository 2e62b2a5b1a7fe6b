"""The pieces of a balance run: which levels at which skill each process of the game plays.

A level plays the same whatever the session played before it (the bot's aim restarts from the
level and the try, the track from the level number), so a sweep can be cut into independent
pieces by skill and level range and its results put together again in level order. A journey
is different: the player's diamonds and power carry from level to level, so it is one piece.
"""
from dataclasses import dataclass
import math


@dataclass(frozen=True)
class Piece:
    skill: float
    first: int
    last: int
    buys: bool = False  # the bot buys upgrades (a player's journey)

    @property
    def levels(self):
        return self.last - self.first + 1

    @property
    def level_range(self):
        return f"{self.first}..{self.last}"


def parse_levels(text):
    """"A..B" with 1 <= A <= B; raises ValueError otherwise."""
    a, sep, b = text.partition("..")
    if not sep or not a.isdigit() or not b.isdigit() or not 1 <= int(a) <= int(b):
        raise ValueError(f"levels must be A..B, whole numbers from 1 with A <= B (got {text!r})")
    return int(a), int(b)


def parse_skills(text):
    """Comma-separated skills from 0 to 1, each given once; raises ValueError otherwise."""
    try:
        skills = [float(s) for s in text.split(",")]
    except ValueError:
        raise ValueError(f"skills must be numbers from 0 to 1, comma-separated (got {text!r})") from None
    if not all(0.0 <= s <= 1.0 for s in skills) or len(set(skills)) != len(skills):
        raise ValueError(f"skills must be distinct numbers from 0 to 1 (got {text!r})")
    return skills


def piece_length(levels, skills, slots, per_slot=8):
    """Levels a piece of a sweep holds so that every job slot gets about `per_slot` pieces: enough
    for the slots to finish together, few enough that starting the game does not count. One slot
    plays each skill's range whole."""
    pieces_per_skill = max(1, math.ceil(per_slot * slots / skills)) if slots > 1 else 1
    return max(1, math.ceil(levels / pieces_per_skill))


def sweep(first, last, skills, length):
    """Each skill's range cut into pieces of `length` levels (the last one shorter), skill by skill
    in the order given, levels in order: the order the results are merged in."""
    return [Piece(skill, a, min(a + length - 1, last))
            for skill in skills
            for a in range(first, last + 1, length)]


def journeys(first, last, skills):
    """One player's journey per skill, buying upgrades, from level `first` on."""
    return [Piece(skill, first, last, buys=True) for skill in skills]
