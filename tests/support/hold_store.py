#!/usr/bin/env python3
"""Holds a settings store as another program may (a backup tool, a database browser) until it is
killed, for tests of the game beside it.

  hold_store.py STORE READY write      the write lock: others may read, nobody may write
  hold_store.py STORE READY exclusive  the whole file, with a change that is never committed

Touches the file READY once it holds the store.
"""
import pathlib
import sqlite3
import sys
import time

store, ready, how = sys.argv[1:4]
db = sqlite3.connect(store, isolation_level=None)
if how == "exclusive":
    db.execute("PRAGMA locking_mode = EXCLUSIVE")
    db.execute("BEGIN EXCLUSIVE")
    db.execute("UPDATE settings SET value = 1 WHERE key = 'NbDiams'")
else:
    db.execute("BEGIN IMMEDIATE")
pathlib.Path(ready).touch()
time.sleep(3600)
