#!/usr/bin/env python3
"""Fails when a picture that a player or designer sees is a placeholder, or cannot be drawn.

Checked against the image table data/art/images.xml:
  - every image of the folders the screens draw from (HUD, menus, palette icons, stills,
    common pieces) and every image a screen names, must not use the "missing" look (the
    pink checker) nor the "mark" part (the plain diamond of an icon without a symbol);
  - every image a screen names ("Graphics\\..." in the sources of the screen floors, and
    the editor tool bar's buttons) must be a row of the table, so that the art generator
    draws it.

  check_screen_art.py [ROOT]      check the tree at ROOT (default: the repository)
  check_screen_art.py --self-test plant a mark, a missing look and an unknown name in a
                                  copy of a small tree and expect each to be reported
"""
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET

SCREEN_FOLDERS = ["gui", "hud", "frontend", "editor", "multiplayer", "installer", "registrar", "shell"]
# Table folders whose images only screens show.
SCREEN_IMAGE_FOLDERS = ("graphics\\hud\\", "graphics\\menu\\", "graphics\\traps\\icons\\",
                        "graphics\\actions\\stills\\", "graphics\\common\\")
PLACEHOLDER_LOOKS = {"missing"}
PLACEHOLDER_PARTS = {"mark"}
SOURCE_SUFFIXES = (".h", ".cpp")
IMAGE_LITERAL = re.compile(r'"(Graphics(?:\\\\[^"\\]+)+\.(?:png|jpg))"', re.IGNORECASE)
TOOL_BAR_FOLDER = re.compile(r'kToolBarFolder\s*=\s*"([^"]+)"')
PRINTF_FIELD = re.compile(r"%[-0-9.]*[sdux]")
TOOL_BAR_ROW = re.compile(r'\{\s*"([^"\\]+\.png)"\s*,\s*"')


def read_table(path):
    """{lower-case name: (name, look, part)}; "{group-label}" rows stand for each group."""
    root = ET.parse(path).getroot()
    labels = [g.get("label", "") for g in root.iter("group")]
    table = {}
    for image in root.iter("image"):
        name = image.get("name", "")
        names = [name.replace("{group-label}", label) for label in labels] if "{group-label}" in name else [name]
        for one in names:
            table[one.lower()] = (one, image.get("look", ""), image.get("part", ""))
    return table


def unescape(literal):
    return literal.replace("\\\\", "\\")


def screen_names(root):
    """[(name, where)] of every image a screen names."""
    found = []
    for folder in SCREEN_FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, file_name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for number, line in enumerate(text.splitlines(), 1):
                    for literal in IMAGE_LITERAL.findall(line):
                        found.append((unescape(literal), "%s:%d" % (relative, number)))
    tool_bar = os.path.join(root, "editor", "EditorToolBar.cpp")
    header = os.path.join(root, "editor", "EditorToolBar.h")
    if os.path.exists(tool_bar) and os.path.exists(header):
        with open(header, encoding="utf-8") as source:
            folder = TOOL_BAR_FOLDER.search(source.read())
        if folder:
            with open(tool_bar, encoding="utf-8") as source:
                for number, line in enumerate(source.read().splitlines(), 1):
                    for image in TOOL_BAR_ROW.findall(line):
                        found.append((unescape(folder.group(1)) + image, "editor/EditorToolBar.cpp:%d" % number))
    return found


def matching_rows(table, name):
    """The rows a name stands for: itself, or every row a printf-style pattern can give."""
    key = name.lower()
    if "%" not in key:
        return [(key, table[key])] if key in table else []
    pattern = re.compile("^" + ".+".join(re.escape(piece) for piece in PRINTF_FIELD.split(key)) + "$")
    return [(k, row) for k, row in sorted(table.items()) if pattern.match(k)]


def placeholder(row):
    _, look, part = row
    return look in PLACEHOLDER_LOOKS or part in PLACEHOLDER_PARTS


def check(root):
    table = read_table(os.path.join(root, "data", "art", "images.xml"))
    findings = []
    for key, row in sorted(table.items()):
        if key.startswith(SCREEN_IMAGE_FOLDERS) and placeholder(row):
            findings.append("data/art/images.xml: %s is drawn as a placeholder (look '%s', part '%s')" % row)
    reported = {f.split(": ", 1)[1].split(" is ", 1)[0].lower() for f in findings}
    for name, where in screen_names(root):
        rows = matching_rows(table, name)
        if not rows:
            findings.append("%s: %s is not in the image table: the art generator cannot draw it" % (where, name))
        for key, row in rows:
            if placeholder(row) and key not in reported:
                findings.append("%s: %s is drawn as a placeholder (look '%s', part '%s')" % ((where,) + row))
                reported.add(key)
    return findings


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "data", "art"))
        os.makedirs(os.path.join(root, "hud"))
        os.makedirs(os.path.join(root, "editor"))
        with open(os.path.join(root, "data", "art", "images.xml"), "w") as table:
            table.write('<images><group-labels><group label="red"/></group-labels>'
                        '<image name="Graphics\\HUD\\ok.png" look="panel"/>'
                        '<image name="Graphics\\HUD\\planted.png" look="trap-icon" part="mark"/>'
                        '<image name="Graphics\\default.png" look="missing"/>'
                        '<image name="Graphics\\Actions\\flimb_{group-label}.png" look="flimb"/>'
                        '<image name="Graphics\\HUD\\LevelEditor\\help.png" look="trap-icon" part="help"/>'
                        '</images>')
        with open(os.path.join(root, "hud", "Planted.cpp"), "w") as source:
            source.write('const char* a = "Graphics\\\\HUD\\\\ok.png";\n'
                         'const char* b = "Graphics\\\\default.png";\n'
                         'const char* c = "Graphics\\\\Actions\\\\flimb_red.png";\n'
                         'const char* d = "Graphics\\\\HUD\\\\absent.png";\n'
                         'const char* e = "Graphics\\\\Actions\\\\flimb_%s.png";\n'
                         'const char* f = "Graphics\\\\HUD\\\\none_%02d.png";\n')
        with open(os.path.join(root, "editor", "EditorToolBar.h"), "w") as source:
            source.write('constexpr const char* kToolBarFolder = "Graphics\\\\HUD\\\\LevelEditor\\\\";\n')
        with open(os.path.join(root, "editor", "EditorToolBar.cpp"), "w") as source:
            source.write('{"help.png", "Help", 0x3B},\n{"gone.png", "Gone", 0x3C},\n')
        findings = check(root)
    expected = ["planted.png is drawn as a placeholder", "hud/Planted.cpp:2: Graphics\\default.png is drawn",
                "hud/Planted.cpp:4: Graphics\\HUD\\absent.png is not in the image table",
                "hud/Planted.cpp:6: Graphics\\HUD\\none_%02d.png is not in the image table",
                "editor/EditorToolBar.cpp:2: Graphics\\HUD\\LevelEditor\\gone.png is not in the image table"]
    missing = [e for e in expected if not any(e in f for f in findings)]
    if missing or len(findings) != len(expected):
        print("self-test failed; expected %s\ngot %s" % (expected, findings))
        return 1
    print("check_screen_art: self-test passed (%d planted faults found)" % len(findings))
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    findings = check(root)
    for finding in findings:
        print(finding)
    if findings:
        print("check_screen_art: %d picture(s) a player would see as a placeholder or not at all" % len(findings))
        return 1
    print("check_screen_art: every picture the screens name is drawn")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
