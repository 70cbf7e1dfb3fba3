#!/usr/bin/env python3
"""The program as a screen reader sees it, over AT-SPI: run under Xvfb and a
session bus of its own (see atspiTest.sh) as
    atspiCheck.py PROGRAM WORKDIR
It starts PROGRAM in WORKDIR, finds its window on the accessibility bus and
checks the roles and names a screen reader reads out."""
import os
import subprocess
import sys
import time

import pyatspi

program, workdir = sys.argv[1], sys.argv[2]
env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
child = subprocess.Popen([program], cwd=workdir, env=env)
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower() == "quendril":
            return app
    return None


try:
    app = None
    for _ in range(200):  # up to 20 s for the window to come up
        app = find_app()
        if app is not None and app.childCount > 0:
            break
        time.sleep(0.1)
    if app is None or app.childCount == 0:
        fail("the program did not appear on the accessibility bus")
    else:
        frame = app[0]
        if frame.getRoleName() != "frame":
            fail("the main window's role is %r, not 'frame'" % frame.getRoleName())
        seen = {}

        def walk(node, depth=0):
            if node is None or depth > 40:
                return
            seen.setdefault((node.getRoleName(), node.name), 0)
            seen[(node.getRoleName(), node.name)] += 1
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i), depth + 1)

        walk(frame)
        wanted = [("combo box", "Grabber"), ("combo box", "Drive"), ("push button", "Stop playing"),
                  ("push button", "Stop conversion"), ("push button", "Previous page"), ("push button", "Next page")]
        for role, name in wanted:
            if (role, name) not in seen:
                near = sorted(n for (r, n) in seen if r == role)
                fail("no %s named %r; the %s names are %r" % (role, name, role, near))
        for (role, name), count in seen.items():
            if role == "push button" and name == "Stop":
                fail("a button is named just 'Stop'")
finally:
    child.terminate()
    try:
        child.wait(10)
    except subprocess.TimeoutExpired:
        child.kill()

if failures:
    sys.exit(1)
print("accessibility checks passed")
