#!/usr/bin/env python3
"""The program as a screen reader sees it, over AT-SPI: run under Xvfb and a
session bus of its own (see atspiTest.sh) as
    atspiCheck.py PROGRAM WORKDIR [--later-pages]
It starts PROGRAM in WORKDIR with three WAV files of its own making, reads a
disc image of its own into the track list, finds the window on the
accessibility bus and checks the roles and names a screen reader reads out,
and that each list shows each of its cells once, in every view. With
--later-pages the files are in the profile instead of on the command line,
beside a stored window position: the pages after the CD page are then built
after the window is painted, as on every start after the first."""
import collections
import os
import subprocess
import sys
import time
import wave

import pyatspi
from gi.repository import GLib

program, workdir = sys.argv[1], sys.argv[2]
later_pages = "--later-pages" in sys.argv[3:]
failures = []

# Three WAV files for the WAV list, given on the command line.
wav_files = []
for number in range(3):
    path = os.path.join(workdir, "song %d.wav" % (number + 1))
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(b"\0\0\0\0" * 44100 * (number + 1))
    wav_files.append(path)

# A disc of three audio tracks (2, 3 and 4 seconds) for the track list, as a
# cue sheet over raw sectors, which libcdio opens as a drive.
FRAME_BYTES, FRAMES_PER_SECOND = 2352, 75
cue = 'FILE "disc.bin" BINARY\n'
start = 0
with open(os.path.join(workdir, "disc.bin"), "wb") as image:
    for track, seconds in enumerate((2, 3, 4)):
        cue += "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:00\n" % (track + 1, start // 60, start % 60)
        image.write(bytes(FRAME_BYTES * FRAMES_PER_SECOND * seconds))
        start += seconds
with open(os.path.join(workdir, "disc.cue"), "w") as sheet:
    sheet.write(cue)
with open(os.path.join(workdir, "QUENDRIL.INI"), "w") as profile:
    profile.write("[CD]\nDrive=%s\nUse%%20CDDB=false\n" % os.path.join(workdir, "disc.cue"))
    if later_pages:
        profile.write("[WAV]\nWavList=%s\n" % ", ".join('"%s"' % path for path in wav_files))
        profile.write("[Position]\nstate=0\nx=40\ny=40\ncx=1000\ncy=700\n")

env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
child = subprocess.Popen([program] + ([] if later_pages else wav_files), cwd=workdir, env=env)


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def walk(node, depth=0):
    """node and everything below it"""
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


# Popup menus are no children of the application: they are found by the
# events that tell they are shown.
shown_popups = []


def on_showing(event):
    if event.detail1 == 1 and event.source is not None and event.source.getRoleName() == "popup menu":
        shown_popups.append(event.source)


selected_cells = []


def on_selected(event):
    if event.detail1 == 1 and event.source is not None:
        selected_cells.append(event.source)


def check_selection_event(frame, name, records):
    """Selecting a record tells a screen reader of that record's cell."""
    table_node = the_list(frame, name)
    if table_node is None:
        return
    selected_cells.clear()
    table_node.queryTable().addRowSelection(1)
    if not pump(10, lambda: selected_cells):
        fail("%s: selecting a record was not told" % name)
        return
    cell = selected_cells[0]
    if cell.name != records[1] or cell.parent != table_node or cell.getRoleName() not in CELL_ROLES:
        fail("%s: selecting %r told of %s %r" % (name, records[1], cell.getRoleName(), cell.name))


def pump(seconds, until=lambda: False):
    """Delivers the bus's events until `until` holds or the time is up."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end and not until():
        while context.pending():
            context.iteration(False)
        time.sleep(0.05)
    return until()


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            action.doAction(i)
            return True
    fail("%s %r has no action %r" % (node.getRoleName(), node.name, name))
    return False


def the_list(frame, name):
    """The one table or list named name, or None."""
    found = [node for node in walk(frame) if node.name == name and node.getRoleName() in ("table", "list")]
    if len(found) != 1:
        fail("%d tables or lists are named %r" % (len(found), name))
        return None
    return found[0]


CELL_ROLES = ("table cell", "list item")


def check_list(frame, name, view, record_texts):
    """The list named name in view ("details", "icon", "name"): one table or
    list, each record once and each of its cells once. Returns the texts
    that stand for its records (the Filename column, the item texts)."""
    where = "%s in %s view" % (name, view)
    table_node = the_list(frame, name)
    if table_node is None:
        return record_texts
    wanted_role, cell_role = ("table", "table cell") if view == "details" else ("list", "list item")
    if table_node.getRoleName() != wanted_role:
        fail("%s: the role is %r, not %r" % (where, table_node.getRoleName(), wanted_role))
    table = table_node.queryTable()
    rows, columns = table.nRows, table.nColumns
    titles = [table.getColumnDescription(c) for c in range(columns)]
    if view == "details":
        headers = [table.getColumnHeader(c) for c in range(columns)]
        names = [header.name if header is not None else None for header in headers]
        if names != titles or len(set(titles)) != columns or "" in titles:
            fail("%s: the column headers are %r, the column titles %r" % (where, names, titles))
    elif columns != 1:
        fail("%s: %d columns, not 1" % (where, columns))
    cells = collections.Counter(table.getAccessibleAt(r, c).name for r in range(rows) for c in range(columns))
    # What stands for each record: its Filename in details view, its item.
    text_column = titles.index("Filename") if "Filename" in titles else 0
    texts = [table.getAccessibleAt(r, text_column).name for r in range(rows)]
    if record_texts is None:
        record_texts = texts
    if sorted(texts) != sorted(record_texts):
        fail("%s: the records are %r, not %r" % (where, texts, record_texts))

    # Below the list: this one table, its cells and titles, nothing twice.
    container = table_node.parent
    below = list(walk(container))[1:]
    roles = collections.Counter(node.getRoleName() for node in below)
    if roles[wanted_role] != 1 or roles["table"] + roles["list"] != 1:
        fail("%s: the list holds %r" % (where, dict(roles)))
    seen = collections.Counter(node.name for node in below if node.getRoleName() in CELL_ROLES and node.name)
    if cell_role not in roles and rows:
        fail("%s: no %s in the list" % (where, cell_role))
    for role in CELL_ROLES:
        if role != cell_role and roles[role]:
            fail("%s: %d nodes are a %s" % (where, roles[role], role))
    expected = collections.Counter({text: count for text, count in cells.items() if text})
    if seen != expected:
        fail("%s: the cells' texts are %r, the table's %r" % (where, dict(seen), dict(expected)))
    # In the whole window, each record is met once.
    everywhere = collections.Counter(node.name for node in walk(frame) if node.getRoleName() in CELL_ROLES)
    for text in record_texts:
        if everywhere[text] != 1:
            fail("%s: %r is met %d times" % (where, text, everywhere[text]))
    return record_texts


def change_view(frame, name, item):
    """Chooses View > item from the list's popup menu."""
    table_node = the_list(frame, name)
    if table_node is None:
        return False
    shown_popups.clear()
    if not do_action(table_node, "ShowMenu") or not pump(10, lambda: shown_popups):
        fail("%s: no popup menu" % name)
        return False
    menu = shown_popups[0]
    views = [node for node in walk(menu) if node.getRoleName() == "menu item" and node.name == "View"]
    if not views or not do_action(views[0], "ShowMenu"):
        fail("%s: the popup menu has no View menu" % name)
        return False
    choices = [node for node in walk(views[0]) if node.getRoleName() == "menu item" and node.name == item]
    if not choices or not do_action(choices[0], "Press"):
        fail("%s: the View menu has no %r" % (name, item))
        return False
    role = "table" if item == "Detail view" else "list"
    return pump(10, lambda: any(node.getRoleName() == role for node in [the_list_quiet(frame, name)] if node))


def the_list_quiet(frame, name):
    found = [node for node in walk(frame) if node.name == name and node.getRoleName() in ("table", "list")]
    return found[0] if len(found) == 1 else None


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
        for node in walk(frame):
            seen.setdefault((node.getRoleName(), node.name), 0)
            seen[(node.getRoleName(), node.name)] += 1
        wanted = [("combo box", "Grabber"), ("combo box", "Drive"), ("push button", "Stop playing"),
                  ("push button", "Stop conversion"), ("push button", "Previous page"), ("push button", "Next page")]
        for role, name in wanted:
            if (role, name) not in seen:
                near = sorted(n for (r, n) in seen if r == role)
                fail("no %s named %r; the %s names are %r" % (role, name, role, near))
        for (role, name), count in seen.items():
            if role == "push button" and name == "Stop":
                fail("a button is named just 'Stop'")

        # The lists: the track list read from the disc image, the WAV list
        # from the command line; each in every view, and back in details.
        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(on_selected, "object:state-changed:selected")
        refresh = [node for node in walk(frame) if node.getRoleName() == "push button" and node.name == "Refresh"]
        if refresh and do_action(refresh[0], "Press"):
            tracks_read = pump(20, lambda: (the_list_quiet(frame, "Tracks") is not None and
                                            the_list_quiet(frame, "Tracks").queryTable().nRows == 3))
            if not tracks_read:
                fail("the track list did not get the disc's 3 tracks")
        else:
            fail("no Refresh button")
        for name, count in (("Tracks", 3), ("WAV files", len(wav_files))):
            records = check_list(frame, name, "details", None)
            if records is None:
                continue
            if len(records) != count:
                fail("%s: %d records, not %d" % (name, len(records), count))
            for item, view in (("Icon view", "icon"), ("Name view", "name"), ("Detail view", "details")):
                if not change_view(frame, name, item):
                    fail("%s: %s did not change the view" % (name, item))
                    break
                check_list(frame, name, view, records)
            check_selection_event(frame, name, records)
finally:
    child.terminate()
    try:
        child.wait(10)
    except subprocess.TimeoutExpired:
        child.kill()

if failures:
    sys.exit(1)
print("accessibility checks passed (lists and their views included)")
