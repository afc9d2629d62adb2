#!/usr/bin/python3
"""A stand-in for a screen reader on the accessibility bus.

  screen_reader.py listen LOG        listens as Orca does, with event listeners for object and
                                     window events and a keystroke listener that consumes nothing;
                                     prints "listening" once registered, and writes one line to LOG
                                     for every event it hears
  screen_reader.py read PID FIELD TEXT
                                     waits until the text field named FIELD of the program PID
                                     reads TEXT; exits 1 when it does not within ten seconds

As long as any event listener is registered, Qt's accessibility bridge takes every key from the
application, asks the registry whether a listener consumes it, and only then delivers a copy of it:
the keys typed reach a field a little later than the clicks given after them.
"""
import sys
import time

import pyatspi


def listen(log_file):
    log = open(log_file, "a", buffering=1, encoding="utf-8")

    def heard(event):
        log.write("%s %r\n" % (event.type, event.any_data))

    def key(event):
        log.write("key %s\n" % event.event_string)
        return False  # a screen reader passes on the keys it does not use

    pyatspi.Registry.registerEventListener(heard, "object:", "window:")
    pyatspi.Registry.registerKeystrokeListener(
        key, mask=pyatspi.allModifiers(),
        kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
    print("listening", flush=True)
    pyatspi.Registry.start()


def find_field(pid, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return pyatspi.findDescendant(
                app, lambda node: node.name == name and node.getRoleName() == "text")
    return None


def read(pid, name, text):
    deadline = time.monotonic() + 10
    field = seen = None
    while time.monotonic() < deadline:
        try:
            field = field or find_field(pid, name)
            seen = field.queryText().getText(0, -1) if field else None
        except Exception:  # the tree changes while it is read
            field = seen = None
        if seen == text:
            return 0
        time.sleep(0.05)
    print("the field '%s' reads %r, not %r" % (name, seen, text))
    return 1


if __name__ == "__main__":
    if sys.argv[1] == "listen":
        listen(sys.argv[2])
    else:
        sys.exit(read(int(sys.argv[2]), sys.argv[3], sys.argv[4]))
