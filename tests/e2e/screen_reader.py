#!/usr/bin/python3
# Reads the running credits window as a screen reader does, through AT-SPI: finds the
# program's application by its process id, reads every line's name in order, watches SHOWING
# move as the credits rise, finds the end message once it shows, and clicks "OK" through its
# action. Every wait looks for what it needs, under a deadline that guards only against a hang.
#
# usage: screen_reader.py PID CREDITS_FILE DEADLINE_SECONDS
import sys
import time

import pyatspi

pid = int(sys.argv[1])
with open(sys.argv[2], encoding="utf-8") as credits:
    expected = [line.strip() for line in credits.read().splitlines()[1:]]
expected = [line for line in expected if line]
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
    if credits_list.getChildAtIndex(i).getRoleName() != "list item":
        fail("line %d is a %s" % (i, credits_list.getChildAtIndex(i).getRoleName()))
print("read %d lines in order" % len(names))


def showing():
    return tuple(i for i in range(credits_list.childCount)
                 if credits_list.getChildAtIndex(i).getState().contains(pyatspi.STATE_SHOWING))


# The credits start below the window: the first line shows first, then later ones, while
# the first goes away at the top.
first = wait_for("the first line to show", lambda: showing() if 0 in showing() else None)
extents = credits_list.getChildAtIndex(0).queryComponent().getExtents(pyatspi.WINDOW_COORDS)
wait_for("the first line to rise",
         lambda: credits_list.getChildAtIndex(0).queryComponent().getExtents(pyatspi.WINDOW_COORDS).y < extents.y)
wait_for("a later line to show", lambda: max(showing(), default=0) > max(first))
wait_for("the first line to go from the window", lambda: 0 not in showing())
print("SHOWING moved from %r on" % (first,))


def end_message():
    for i in range(frame.childCount):
        child = frame.getChildAtIndex(i)
        if child.getRoleName() == "label" and child.name == "Finished With Scrolling":
            return child
    return None


label = wait_for("the end message", end_message, pause=0.2)
attributes = dict(a.split(":", 1) for a in label.getAttributes())
if attributes.get("live") != "polite":
    fail("the end message is not a polite live region: %r" % attributes)
if showing():
    fail("lines still show after the end: %r" % (showing(),))
print("found the end message, live %s" % attributes["live"])

action = buttons[0].queryAction()
if action.nActions < 1 or action.getName(0) != "click":
    fail("OK has no click action")
action.doAction(0)
print("clicked OK")
