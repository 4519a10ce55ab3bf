#!/usr/bin/python3
# Reads the program's windows as a screen reader does, through the accessibility tree.
#   a11y.py dump                 every object: depth, role, name, states, text
#   a11y.py focus                the role and name of the object that has the focus
#   a11y.py text ROLE NAME       the text of the first object with that role and name
#   a11y.py find ROLE NAME       0 when such an object is visible
#   a11y.py ready ROLE NAME      0 when such an object is visible and takes input
#   a11y.py shown TEXT           0 when a visible object's name or text holds TEXT
#   a11y.py status               the status bar's text of the browser window (its last label)
#   a11y.py center ROLE NAME     the middle of a visible object, in its window's coordinates
#   a11y.py box ROLE NAME        x y width height of a visible object, in its window's coordinates
#   a11y.py selection ROLE NAME  the first selection of a text object: start end (characters)
#   a11y.py selected ROLE NAME   the text of that selection, as a screen reader reads it
#   a11y.py faults               every visible object a screen reader would read wrongly: a
#                                control without a name, a name said twice ("OK OK"), a
#                                toolkit class for a name, a tab named "Tab"; 1 when there is one
# With KV_A11Y_WINDOW set, dump and the ROLE NAME lookups read only the top-level windows of
# that name.
# Exit status: 0 found (or done), 1 not found, 3 the tree could not be read (the program is
# not in it, or the reader failed). A check that something is absent must see 1, never 3:
# a reader that cannot read finds nothing.
import os
import re
import sys
import pyatspi

MAX_DEPTH = 60
UNREADABLE = 3


def program():
    # Known by the program file its process runs: the browser and its upgrader carry the
    # same application id.
    wanted = os.environ.get("KV_A11Y_PROGRAM", "kestrova-vantorell")
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            exe = os.readlink(f"/proc/{app.get_process_id()}/exe")
        except Exception:
            continue
        if os.path.basename(exe) == wanted:
            return app
    return None


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, min(t.characterCount, 2000))
    except Exception:
        return ""


def walk(node, depth=0):
    if node is None or depth > MAX_DEPTH:
        return
    yield depth, node
    try:
        children = list(node)
    except Exception:
        if depth == 0:
            raise  # the program itself cannot be read: not the same as an empty window
        children = []  # a node that went while it was read
    for child in children:
        yield from walk(child, depth + 1)


def states(node):
    try:
        s = node.getState()
        return [pyatspi.stateToString(x) for x in s.getStates()]
    except Exception:
        return []


CONTROLS = {"push button", "toggle button", "check box", "radio button", "text", "entry", "combo box",
            "page tab", "menu item", "slider", "spin button", "list item", "table row", "table cell", "link"}
# What a reader reads out when it comes to it (decorations, such as a button's picture or a
# scroll bar that takes no focus, are passed over).
READ_AS_CONTENT = {"label", "menu bar", "menu", "list", "table", "tree table", "dialog", "alert", "frame"}
RAW_NAME = re.compile(r"gtkmm__|^Gtk[A-Z][A-Za-z]+$|^WebKit[A-Z]")


def fault_of(node):
    role, name, st = node.getRoleName(), (node.name or ""), states(node)
    if "visible" not in st:
        return None
    if RAW_NAME.search(name) and (role in CONTROLS or role in READ_AS_CONTENT):
        return "a toolkit class for a name"
    plain = name.replace("_", "")
    words = plain.split(" ")
    if len(words) >= 2 and len(words) % 2 == 0 and words[: len(words) // 2] == words[len(words) // 2:]:
        return "said twice"
    if role == "page tab" and name in ("", "Tab"):
        return "a tab without its caption"
    if role in CONTROLS and ("focusable" in st or role == "page tab") and not name.strip() and not text_of(node).strip():
        return "no name"
    return None


def main():
    app = program()
    if app is None:
        try:
            there = ", ".join(f"{a.name!r} ({a.get_process_id()})" for a in pyatspi.Registry.getDesktop(0) if a is not None)
        except Exception:
            there = "unreadable"
        print(f"no program in the accessibility tree (there: {there})", file=sys.stderr)
        return UNREADABLE
    what = sys.argv[1]
    if what == "faults":
        only = os.environ.get("KV_A11Y_WINDOW")
        roots = [w for w in app if w is not None and w.name == only] if only else [app]
        found = 0
        for root in roots:
            for _, node in walk(root):
                fault = fault_of(node)
                if fault:
                    found += 1
                    print(f"{node.getRoleName()} | {node.name} : {fault}")
        return 1 if found else 0
    if what == "dump":
        only = os.environ.get("KV_A11Y_WINDOW")
        roots = [w for w in app if w is not None and w.name == only] if only else [app]
        for depth, node in (pair for root in roots for pair in walk(root)):
            print("  " * depth + f"{node.getRoleName()} | {node.name} | {','.join(states(node))} | {text_of(node)[:200]!r}")
        return 0
    if what == "focus":
        found = [f"{node.getRoleName()} | {node.name}" for _, node in walk(app) if "focused" in states(node)]
        if not found:
            return 1
        print(" + ".join(found))
        return 0
    if what == "status":
        last = None
        for window in app:
            if window is not None and (window.name or "").startswith("Kestrova Vantorell - "):
                for _, node in walk(window):
                    if node.getRoleName() == "label":
                        last = node.name or text_of(node)
        if last is None:
            return 1
        print(last)
        return 0
    if what == "shown":
        for _, node in walk(app):
            if "visible" in states(node) and (sys.argv[2] in (node.name or "") or sys.argv[2] in text_of(node)):
                return 0
        return 1
    role, name = sys.argv[2], sys.argv[3]
    only = os.environ.get("KV_A11Y_WINDOW")
    if only:
        app = [window for window in app if window is not None and window.name == only]
    for _, node in (pair for root in ([app] if not only else app) for pair in walk(root)):
        if node.getRoleName() == role and node.name == name:
            if what == "text":
                print(text_of(node))
                return 0
            if what == "center" and "visible" in states(node):
                # Relative to its window, as the toolkit reports places.
                x, y, width, height = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                if width > 0 and height > 0:
                    print(x + width // 2, y + height // 2)
                    return 0
            if what == "box" and "visible" in states(node):
                x, y, width, height = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                if width > 0 and height > 0:
                    print(x, y, width, height)
                    return 0
            if what in ("selection", "selected"):
                text = node.queryText()
                if text.getNSelections() < 1:
                    return 1
                start, end = text.getSelection(0)
                print(f"{start} {end}" if what == "selection" else text.getText(start, end))
                return 0
            if what == "find" and "visible" in states(node):
                return 0
            if what == "ready" and {"visible", "sensitive"} <= set(states(node)):
                return 0
    return 1


if __name__ == "__main__":
    try:
        code = main()
    except Exception as error:  # pyatspi's errors are of many kinds
        print(f"the accessibility tree could not be read: {error!r}", file=sys.stderr)
        code = UNREADABLE
    sys.exit(code)
