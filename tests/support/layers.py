#!/usr/bin/python3
# The shape of src/: each folder includes only its own files and those of the folders it
# builds on (below), every include of another folder names it, no source file passes 600
# lines and no function (one defined at the start of a line, its body closed at the start
# of one) passes 80. Usage: layers.py <src folder>
import os
import re
import sys

TOOLS = {"downloads", "source", "pagetools", "popups", "favorites", "settings", "accessories", "update"}
BELOW = {
    "core": set(),
    "net": {"core"},
    "ui": {"core"},
    "web": {"core", "net", "ui"},
    "browser": {"core", "net", "ui", "web"} | TOOLS,
    "upgrader": {"core", "net", "ui"},
    "webprocess": set(),
}
for tool in TOOLS:
    BELOW[tool] = {"core", "net", "ui", "web"}
MAX_LINES = 600
MAX_FUNCTION_LINES = 80
GENERATED = {"BuildSettings.h"}

src = sys.argv[1]
faults = []
for folder in sorted(os.listdir(src)):
    path = os.path.join(src, folder)
    if not os.path.isdir(path):
        continue
    if folder not in BELOW:
        faults.append(f"{folder}/: a folder with no place among the layers")
        continue
    for here, _, names in sorted(os.walk(path)):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            file = os.path.join(here, name)
            shown = os.path.relpath(file, src)
            with open(file, encoding="utf-8") as f:
                text = f.read()
            lines = text.count("\n")
            if lines > MAX_LINES:
                faults.append(f"{shown}: {lines} lines (at most {MAX_LINES})")
            lines_of = text.split("\n")
            if name.endswith(".cpp"):
                for start, line in enumerate(lines_of):
                    if re.match(r"^[A-Za-z].*\)\s*(const)?\s*(override)?\s*$", line) and start + 1 < len(lines_of) and lines_of[start + 1] == "{":
                        end = start + 1
                        while end < len(lines_of) and lines_of[end] != "}":
                            end += 1
                        if end - start > MAX_FUNCTION_LINES:
                            faults.append(f"{shown}:{start + 1}: {line.strip()[:60]}... is {end - start} lines (at most {MAX_FUNCTION_LINES})")
            for number, line in enumerate(lines_of, 1):
                m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                if not m or m.group(1) in GENERATED:
                    continue
                included = m.group(1)
                if "/" not in included:
                    if not os.path.exists(os.path.join(here, included)):
                        faults.append(f"{shown}:{number}: \"{included}\" names no folder and is not beside it")
                    continue
                other = included.split("/")[0]
                if other != folder and other not in BELOW[folder]:
                    faults.append(f"{shown}:{number}: includes {included}, above {folder}/")
for fault in faults:
    print("FAIL:", fault)
if not faults:
    print(f"every folder builds only on those below it, every file is at most {MAX_LINES} lines and every function {MAX_FUNCTION_LINES}")
sys.exit(1 if faults else 0)
