#!/usr/bin/python3
"""Starts the system's Orca with its debug log written line by line.

  orca_logged.py LOG [ORCA-OPTIONS...]

Orca's own --debug-file opens the log fully buffered, so whatever it said last is lost when it is
stopped; here the log is opened line-buffered before Orca starts, at the level that records every
utterance ("SPEECH OUTPUT: '...'") without the flood of every event. Everything else is Orca's own
start-up (/usr/bin/orca), which also refuses to start while another Orca of the user runs.
"""
import runpy
import sys

sys.path.insert(1, "/usr/lib/python3/dist-packages")
from orca import debug  # noqa: E402  (Orca's own start-up shares this module)

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")
sys.argv = ["orca"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
