#!/usr/bin/python3
"""The program's accessible tree as a screen reader sees it through AT-SPI.

  a11y_check.py PID tree disabled|enabled   checks names, roles and values, and whether the main
                                            window's controls report themselves enabled
  a11y_check.py PID press NAME              the press action of the main window's button NAME
  a11y_check.py PID reply                   two lookups, pressed through AT-SPI, answered by a
                                            whois server on 127.0.0.1:43 that this starts: the
                                            second reply comes as a screen reader hears it (the
                                            first one deleted, the second's text inserted), and
                                            its last line reads at the end, where the caret is

Prints one "FAIL: ..." line per wrong thing and exits 1 when there was any; the tree is looked
at again for a few seconds before it is reported wrong.
"""
import socket
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

TOOL_BUTTONS = ["Искать по одному адресу", "Сохранить листинг", "О программе",
                "Составить список адресов", "Искать по списку адресов"]
# Field name -> role, in the main window and in the list editor.
FIELDS = {
    "Ведите адрес сайта": "text",
    "Выбрать сервера Whois": "combo box",
    "Найденная инфа о ресурсе": "text",
    "Список адресов": "list",
    "Новый адрес": "text",
    "Выбранный адрес": "text",
}

failures = []


def fail(message):
    failures.append(message)


def application(pid, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def walk(node, window=""):
    """(window title, accessible) for every node under node."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        title = window or child.name
        yield title, child
        yield from walk(child, title)


def main_window_nodes(app):
    return [n for w, n in walk(app) if w == "VelmWhoIs"]


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def check_tree(app, main_enabled):
    nodes = main_window_nodes(app)
    buttons = [n for n in nodes if n.getRoleName() == "push button"]
    names = [b.name for b in buttons]
    if names != TOOL_BUTTONS:
        fail("the toolbar buttons are %s, not %s" % (names, TOOL_BUTTONS))
    for b in buttons:
        if b.description != b.name:
            fail("the button '%s' is described as '%s'" % (b.name, b.description))
    separators = [n for n in nodes if n.getRoleName() == "separator"]
    if len(separators) != 2:
        fail("%d separators in the main window, not 2" % len(separators))
    bars = [n for n in nodes if n.getRoleName() == "progress bar"]
    if len(bars) != 1:
        fail("%d progress bars in the main window, not 1" % len(bars))
    else:
        try:
            value = bars[0].queryValue()
            if (value.minimumValue, value.maximumValue) != (0.0, 100.0):
                fail("the progress bar's range is %s..%s" % (value.minimumValue, value.maximumValue))
        except NotImplementedError:
            fail("the progress bar has no value")
    everything = list(walk(app))
    for name, role in FIELDS.items():
        found = [n for _, n in everything if n.name == name and n.getRoleName() == role]
        if len(found) != 1:
            fail("%d %s(s) named '%s', not 1" % (len(found), role, name))
    # Controls take input or not with the main window; only those that the mode rules leave on in
    # list mode count here.
    controls = [n for n in nodes if n.getRoleName() in ("push button", "check box", "combo box")
                and n.name in ("Сохранить листинг", "О программе",
                               "Использовать список адресов для проверки", "Выбрать сервера Whois")]
    for n in controls:
        if enabled(n) != main_enabled:
            fail("the %s '%s' reports itself %s" %
                 (n.getRoleName(), n.name, "enabled" if enabled(n) else "not enabled"))
        if not main_enabled and actions(n):
            fail("the %s '%s' offers %s while its window takes no input" %
                 (n.getRoleName(), n.name, actions(n)))


def press(app, name):
    for n in main_window_nodes(app):
        if n.getRoleName() == "push button" and n.name == name:
            try:
                action = n.queryAction()
            except NotImplementedError:
                return
            names = [action.getName(i) for i in range(action.nActions)]
            # A button that offers no press is asked for its first action all the same, as a
            # careless client would: it must refuse.
            try:
                action.doAction(names.index("Press") if "Press" in names else 0)
            except Exception as refused:  # the bridge itself may turn the call away
                print("(the press was refused: %s)" % refused)
            return
    fail("no button '%s' in the main window" % name)


REPLIES = ["domain:        OLD.RU\r\nstate:         FREE\r\n",
           "domain:        EXAMPLE.RU\r\ndescr:         Пример\r\nstate:         REGISTERED\r\n"]


def shown(reply):
    """The reply as the result view shows it: its lines, LFs between them."""
    return "\n".join(reply.split("\r\n")[:-1])


def serve_replies(listener):
    """Answers the n-th query with REPLIES[n], the last one from then on."""
    for n in range(100):
        connection, _ = listener.accept()
        with connection:
            connection.recv(1024)
            connection.sendall(REPLIES[min(n, len(REPLIES) - 1)].encode())


def pump(seconds, done):
    """Lets AT-SPI deliver events until done() or seconds have passed; returns done()."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)
    return done()


def check_reply(app):
    nodes = main_window_nodes(app)
    views = [n for n in nodes if n.name == "Найденная инфа о ресурсе" and n.getRoleName() == "text"]
    buttons = [n for n in nodes if n.name == "Искать по одному адресу"]
    if len(views) != 1 or len(buttons) != 1:
        fail("no result view or no lookup button in the main window")
        return
    view, button = views[0], buttons[0]
    listener = socket.create_server(("127.0.0.1", 43))
    threading.Thread(target=serve_replies, args=(listener,), daemon=True).start()
    heard = []

    def hear(event):
        if event.source == view:
            heard.append((event.type, event.detail1, event.detail2, event.any_data))

    pyatspi.Registry.registerEventListener(hear, "object:text-changed:insert",
                                           "object:text-changed:delete")
    try:
        for reply in REPLIES:
            # The run's end enables the button again within a poller tick.
            if not pump(5, lambda: enabled(button) and "Press" in actions(button)):
                fail("the lookup button did not take input")
                return
            heard.clear()
            button.queryAction().doAction(actions(button).index("Press"))
            inserted = ("object:text-changed:insert", 0, len(shown(reply)), shown(reply))
            if not pump(10, lambda: inserted in heard):
                fail("a new reply was not told as inserted text; heard %s" % heard)
                return
        # In spaces, as Qt's text views tell of a removal.
        deleted = ("object:text-changed:delete", 0, len(shown(REPLIES[0])),
                   " " * len(shown(REPLIES[0])))
        if heard[0] != deleted:
            fail("the old reply was not told as deleted first; heard %s" % heard)
    finally:
        pyatspi.Registry.deregisterEventListener(hear, "object:text-changed:insert",
                                                 "object:text-changed:delete")
        listener.close()
    text = view.queryText()
    end = text.characterCount
    if text.caretOffset != end:
        fail("after the run the caret is at %d, not at the end (%d)" % (text.caretOffset, end))
    last = shown(REPLIES[-1]).split("\n")[-1]
    line = text.getTextAtOffset(end, pyatspi.TEXT_BOUNDARY_LINE_START)
    if (line[0], line[1], line[2]) != (last, end - len(last), end):
        fail("the line at the end offset reads %s, not %s" % (tuple(line), (last, end - len(last), end)))


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if app is None:
        fail("the program (pid %d) never showed up on the accessibility bus" % pid)
    elif command == "tree":
        # The main window's input follows the other windows within a poller tick: look again
        # for a few seconds before reporting what is wrong.
        deadline = time.monotonic() + 5
        while True:
            failures.clear()
            check_tree(app, sys.argv[3] == "enabled")
            if not failures or time.monotonic() > deadline:
                break
            time.sleep(0.2)
    elif command == "press":
        press(app, sys.argv[3])
    elif command == "reply":
        check_reply(app)
    for message in failures:
        print("FAIL: " + message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
