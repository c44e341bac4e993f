#!/usr/bin/python3
# Reads the running credits window as a screen reader does, through AT-SPI: finds the
# program's application by its process id, reads every line's name in order, listens to
# SHOWING move as the credits rise and to the end message's coming as a live region, and
# clicks "OK" through its action. Every wait looks for what it needs, under a deadline that
# guards only against a hang.
#
# usage: screen_reader.py PID CREDITS_FILE DEADLINE_SECONDS
# A CREDITS_FILE whose name ends .read holds what a table's items read instead, one a line:
# ROLE|NAME, the role as AT-SPI names it.
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
with open(sys.argv[2], encoding="utf-8") as credits:
    if sys.argv[2].endswith(".read"):
        expected_items = [tuple(line.split("|", 1)) for line in credits.read().splitlines() if line]
    else:
        lines = [line.strip() for line in credits.read().splitlines()[1:]]
        expected_items = [("list item", line) for line in lines if line]
expected = [name for _, name in expected_items]
limit = time.monotonic() + float(sys.argv[3])


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, look, pause=0.05):
    while time.monotonic() < limit:
        try:
            found = look()
        except Exception:  # an object may go away between two calls
            found = None
        if found:
            return found
        time.sleep(pause)
    fail("timed out waiting for " + what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


app = wait_for("the program's application", application)
if app.name != "Credits":
    fail("the application is named %r" % app.name)
frame = app.getChildAtIndex(0)
if frame.getRoleName() != "frame":
    fail("the application's child is a %s" % frame.getRoleName())
if "Pause" not in frame.description:
    fail("the frame's description does not say how to pause: %r" % frame.description)

children = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
lists = [c for c in children if c.getRoleName() == "list"]
buttons = [c for c in children if c.getRoleName() == "push button"]
if len(lists) != 1 or lists[0].name != "Credits":
    fail("no list named Credits under the frame: %r" % [(c.getRoleName(), c.name) for c in children])
if [b.name for b in buttons] != ["OK"]:
    fail("the frame's buttons are %r" % [b.name for b in buttons])
credits_list = lists[0]

names = [credits_list.getChildAtIndex(i).name for i in range(credits_list.childCount)]
if names != expected:
    fail("the lines read %r, not %r" % (names, expected))
for i in range(credits_list.childCount):
    if credits_list.getChildAtIndex(i).getRoleName() != expected_items[i][0]:
        fail("line %d is a %s, not a %s" % (i, credits_list.getChildAtIndex(i).getRoleName(), expected_items[i][0]))
print("read %d lines in order" % len(names))


def showing():
    return tuple(i for i in range(credits_list.childCount)
                 if credits_list.getChildAtIndex(i).getState().contains(pyatspi.STATE_SHOWING))


# From here on the test listens, as a screen reader does: the lines' SHOWING as they rise
# into the window and leave it, and the end message added to the frame as a polite live
# region, which is what a reader speaks. The credits start below the window: a line after
# those showing now comes into view, and the first one leaves at the top.
seen = {"shown": set(), "hidden": set(), "end": None}
at_start = None


def ours(event):
    try:
        return event.source.get_application().get_process_id() == pid
    except Exception:  # gone meanwhile
        return False


def heard(event):
    if not ours(event):
        return
    if event.type.startswith("object:state-changed:showing"):
        try:
            index = event.source.getIndexInParent()
        except Exception:
            return
        (seen["shown"] if event.detail1 else seen["hidden"]).add(index)
    elif event.type.startswith("object:children-changed:add"):
        child = event.any_data
        if child is not None and child.getRoleName() == "label" and child.name == "Finished With Scrolling":
            seen["end"] = child
    if seen["end"] is not None:
        pyatspi.Registry.stop()


def out_of_time():
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing", "object:children-changed:add")
at_start = showing()
GLib.timeout_add(int(max(limit - time.monotonic(), 0) * 1000), out_of_time)
pyatspi.Registry.start()
if seen["end"] is None:
    fail("heard no end message; lines shown %r, hidden %r" % (sorted(seen["shown"]), sorted(seen["hidden"])))
if not any(i > max(at_start, default=-1) for i in seen["shown"]):
    fail("heard no later line show (showing at the start %r, heard %r)" % (at_start, sorted(seen["shown"])))
if 0 not in seen["hidden"]:
    fail("heard the first line not leave (hidden %r)" % sorted(seen["hidden"]))
print("heard lines show %d..%d, the first leave, and the end message" % (min(seen["shown"]), max(seen["shown"])))
label = seen["end"]
attributes = dict(a.split(":", 1) for a in label.getAttributes())
if attributes.get("live") != "polite":
    fail("the end message is not a polite live region: %r" % attributes)
if showing():
    fail("lines still show after the end: %r" % (showing(),))

action = buttons[0].queryAction()
if action.nActions < 1 or action.getName(0) != "click":
    fail("OK has no click action")
action.doAction(0)
print("clicked OK")
