#!/usr/bin/env python3
"""Generates the program's pictures (SVG) and sound cues (WAV) into assets/.

Run from the repository root: python3 scripts/make-assets.py
The outputs are committed, so a build needs no Python; change them here and re-run.
"""
import math
import os
import struct
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write(path, text):
    path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


# --- themes -----------------------------------------------------------------------------

THEMES = [
    # name, button fill, button edge, glyph colour, strip painter
    ("Beach", "#f4a340", "#b5651d", "#ffffff"),
    ("Space", "#5b3fa8", "#22124f", "#aef3ff"),
    ("Winter", "#e8f4ff", "#5b8fc7", "#2a5d9f"),
]

GLYPHS = {
    "Back": '<path d="M20 9 L11 16 L20 23" fill="none" stroke="{g}" stroke-width="3.5" '
            'stroke-linecap="round" stroke-linejoin="round"/>',
    "Forward": '<path d="M12 9 L21 16 L12 23" fill="none" stroke="{g}" stroke-width="3.5" '
               'stroke-linecap="round" stroke-linejoin="round"/>',
    "Refresh": '<path d="M22.5 12 A7.5 7.5 0 1 0 23 18" fill="none" stroke="{g}" stroke-width="3" '
               'stroke-linecap="round"/><path d="M24 7 L24 13 L18 13" fill="none" stroke="{g}" '
               'stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>',
    "Stop": '<path d="M11 11 L21 21 M21 11 L11 21" stroke="{g}" stroke-width="3.5" '
            'stroke-linecap="round"/>',
    "Go": '<text x="16" y="20.5" font-family="DejaVu Sans, sans-serif" font-size="11" '
          'font-weight="bold" text-anchor="middle" fill="{g}">GO</text>',
}


def button(fill, edge, glyph_colour, name):
    shape = (f'<polygon points="10,2 22,2 30,10 30,22 22,30 10,30 2,22 2,10" fill="{fill}" '
             f'stroke="{edge}" stroke-width="2"/>' if name == "Stop" else
             f'<circle cx="16" cy="16" r="14" fill="{fill}" stroke="{edge}" stroke-width="2"/>')
    shine = '<ellipse cx="16" cy="9" rx="9" ry="4" fill="#ffffff" opacity="0.25"/>'
    return svg(32, 32, shape + shine + GLYPHS[name].format(g=glyph_colour))


def beach_strip():
    waves = "".join(f'<path d="M{x} 58 q 12.5 -8 25 0 t 25 0" fill="none" stroke="#ffffff" '
                    f'stroke-width="2" opacity="0.8"/>' for x in range(0, 300, 50))
    return svg(300, 70, '<rect width="300" height="70" fill="#7fd3f7"/>'
               '<rect y="50" width="300" height="20" fill="#2a9fd6"/>'
               '<path d="M0 66 Q150 56 300 66 L300 70 L0 70 Z" fill="#f2d7a0"/>'
               '<circle cx="250" cy="20" r="12" fill="#ffd84d"/>' + waves +
               '<path d="M60 50 L60 28 M60 28 q -10 -2 -16 6 M60 28 q 10 -3 16 4 M60 28 q -3 -9 -12 -10 '
               'M60 28 q 4 -9 13 -9" fill="none" stroke="#2e7d32" stroke-width="3" stroke-linecap="round"/>')


def space_strip():
    stars = []
    seed = 7
    for _ in range(40):
        seed = (seed * 1103515245 + 12345) % 2147483648
        x = seed % 300
        seed = (seed * 1103515245 + 12345) % 2147483648
        y = seed % 70
        stars.append(f'<circle cx="{x}" cy="{y}" r="{0.6 + (x % 3) * 0.4:.1f}" fill="#ffffff"/>')
    return svg(300, 70, '<rect width="300" height="70" fill="#0b0d2a"/>' + "".join(stars) +
               '<circle cx="230" cy="35" r="14" fill="#c77d3a"/>'
               '<ellipse cx="230" cy="35" rx="24" ry="5" fill="none" stroke="#e8c48a" stroke-width="2"/>')


def winter_strip():
    flakes = "".join(
        f'<g transform="translate({x} {y})" stroke="#ffffff" stroke-width="1.5">'
        '<path d="M-5 0 L5 0 M0 -5 L0 5 M-3.5 -3.5 L3.5 3.5 M-3.5 3.5 L3.5 -3.5"/></g>'
        for x, y in [(20, 15), (75, 40), (130, 12), (185, 35), (240, 18), (285, 45)])
    return svg(300, 70, '<rect width="300" height="70" fill="#b9dcf5"/>'
               '<path d="M0 70 L0 55 Q75 45 150 56 T300 52 L300 70 Z" fill="#ffffff"/>'
               '<path d="M200 55 L215 30 L230 55 Z" fill="#2f6b4f"/>' + flakes)


STRIPS = [beach_strip, space_strip, winter_strip]

for index, (name, fill, edge, glyph) in enumerate(THEMES):
    for picture in ["Back", "Refresh", "Stop", "Forward", "Go"]:
        write(f"Themes/Theme{index}/{picture}.svg", button(fill, edge, glyph, picture))
    write(f"Themes/Theme{index}/Background.svg", STRIPS[index]())

# --- image list and tool icons ----------------------------------------------------------


def badge(colour, inner):
    return svg(32, 32, f'<rect x="2" y="2" width="28" height="28" rx="6" fill="{colour}"/>' + inner)


def label(text, size=10, colour="#ffffff"):
    return (f'<text x="16" y="{16 + size * 0.36:.1f}" font-family="DejaVu Sans, sans-serif" '
            f'font-size="{size}" font-weight="bold" text-anchor="middle" fill="{colour}">{text}</text>')


LOCK = ('<rect x="9" y="15" width="14" height="11" rx="2" fill="#ffffff"/>'
        '<path d="M12 15 V11 a4 4 0 0 1 8 0 V15" fill="none" stroke="#ffffff" stroke-width="2.5"/>')
IMAGE_LIST = {
    "DeleteAll": badge("#c62828", '<path d="M10 10 L22 22 M22 10 L10 22" stroke="#fff" stroke-width="3"/>'
                       '<path d="M6 6 L26 26" stroke="#fff" stroke-width="1" opacity="0.5"/>'),
    "HTML": badge("#e65100", label("&lt;/&gt;", 11)),
    "META": badge("#6a1b9a", label("META", 8)),
    "Offline": badge("#616161", '<circle cx="16" cy="16" r="8" fill="none" stroke="#fff" stroke-width="2.5"/>'
                     '<path d="M8 24 L24 8" stroke="#ff8a80" stroke-width="3"/>'),
    "Online": badge("#2e7d32", '<circle cx="16" cy="16" r="8" fill="none" stroke="#fff" stroke-width="2.5"/>'
                    '<path d="M8 16 H24 M16 8 Q11 16 16 24 Q21 16 16 8" fill="none" stroke="#fff" stroke-width="1.5"/>'),
    "Print": badge("#455a64", '<rect x="9" y="7" width="14" height="8" fill="#fff"/>'
                   '<rect x="6" y="14" width="20" height="9" rx="2" fill="#cfd8dc"/>'
                   '<rect x="10" y="20" width="12" height="6" fill="#fff"/>'),
    "Secure": badge("#1b5e20", LOCK),
    "NotSecure": badge("#9e9e9e", LOCK.replace("V11 a4 4 0 0 1 8 0", "V11 a4 4 0 0 1 8 -2")),
    "lt": badge("#0277bd", label("&lt;", 16)),
}
for name, text in IMAGE_LIST.items():
    write(f"Images/ImageList/{name}.svg", text)

TOOL_ICONS = {
    # page source strip
    "Open": '<path d="M4 9 H13 L15 12 H28 V26 H4 Z" fill="#f9a825" stroke="#8d6e00"/>',
    "Save": '<rect x="5" y="5" width="22" height="22" rx="2" fill="#1565c0"/><rect x="9" y="5" width="14" '
            'height="8" fill="#e3f2fd"/><rect x="9" y="17" width="14" height="10" fill="#ffffff"/>',
    "Print": IMAGE_LIST["Print"].split("\n")[1].replace('<rect x="2" y="2" width="28" height="28" rx="6" fill="#455a64"/>', ''),
    "Find": '<circle cx="13" cy="13" r="7" fill="#e1f5fe" stroke="#37474f" stroke-width="3"/>'
            '<path d="M18 18 L26 26" stroke="#37474f" stroke-width="4" stroke-linecap="round"/>',
    "Erase": '<path d="M6 20 L16 8 L26 16 L18 26 H10 Z" fill="#f48fb1" stroke="#880e4f"/>'
             '<path d="M6 26 H26" stroke="#880e4f" stroke-width="2"/>',
    "GetSource": '<text x="16" y="21" font-family="DejaVu Sans Mono, monospace" font-size="13" font-weight="bold" '
                 'text-anchor="middle" fill="#2e7d32">&lt;/&gt;</text><path d="M16 23 V29 M13 26 L16 29 L19 26" '
                 'stroke="#2e7d32" stroke-width="2" fill="none"/>',
    "Upload": '<rect x="4" y="18" width="24" height="9" rx="2" fill="#90a4ae"/><path d="M16 20 V5 M10 11 L16 5 L22 11" '
              'stroke="#1565c0" stroke-width="3" fill="none" stroke-linecap="round"/>',
    "ColorCode": '<circle cx="16" cy="16" r="11" fill="#fff3e0" stroke="#6d4c41"/><circle cx="11" cy="12" r="3" '
                 'fill="#e53935"/><circle cx="19" cy="10" r="3" fill="#1e88e5"/><circle cx="22" cy="18" r="3" '
                 'fill="#43a047"/><circle cx="12" cy="20" r="3" fill="#fdd835"/>',
    # download manager strip
    "Download": '<path d="M16 4 V20 M9 13 L16 20 L23 13" stroke="#2e7d32" stroke-width="4" fill="none" '
                'stroke-linecap="round"/><path d="M5 26 H27" stroke="#2e7d32" stroke-width="3"/>',
    "AddUrl": '<circle cx="16" cy="16" r="12" fill="#1565c0"/><path d="M16 9 V23 M9 16 H23" stroke="#fff" '
              'stroke-width="4" stroke-linecap="round"/>',
    "Delete": '<rect x="9" y="9" width="14" height="18" rx="2" fill="#ef5350"/><path d="M7 8 H25 M13 5 H19" '
              'stroke="#b71c1c" stroke-width="2.5"/>',
    "DeleteAll": IMAGE_LIST["DeleteAll"].split("\n")[1],
    # page tools strip
    "Links": '<path d="M13 19 L19 13" stroke="#1565c0" stroke-width="3"/><rect x="4" y="15" width="13" height="8" rx="4" '
             'transform="rotate(-45 10 19)" fill="none" stroke="#1565c0" stroke-width="3"/><rect x="15" y="9" width="13" '
             'height="8" rx="4" transform="rotate(-45 22 13)" fill="none" stroke="#1565c0" stroke-width="3"/>',
    "Images": '<rect x="4" y="6" width="24" height="20" rx="2" fill="#e3f2fd" stroke="#37474f"/><circle cx="11" cy="12" '
              'r="3" fill="#fbc02d"/><path d="M6 24 L13 16 L18 21 L22 17 L27 24 Z" fill="#43a047"/>',
    "Tags": '<text x="16" y="21" font-family="DejaVu Sans Mono, monospace" font-size="12" font-weight="bold" '
            'text-anchor="middle" fill="#e65100">&lt;b&gt;</text>',
    "Meta": '<text x="16" y="20" font-family="DejaVu Sans, sans-serif" font-size="9" font-weight="bold" '
            'text-anchor="middle" fill="#6a1b9a">META</text><rect x="3" y="9" width="26" height="14" rx="3" '
            'fill="none" stroke="#6a1b9a" stroke-width="2"/>',
}
for name, body in TOOL_ICONS.items():
    write(f"Images/Tools/{name}.svg", svg(32, 32, body))

# --- the program's icon ----------------------------------------------------------------

write("icons/hicolor/scalable/apps/org.kestrova.Vantorell.svg", svg(64, 64,
    '<circle cx="32" cy="32" r="29" fill="#1f6fb2" stroke="#0d3c63" stroke-width="3"/>'
    '<path d="M3 32 H61 M32 3 Q14 32 32 61 Q50 32 32 3" fill="none" stroke="#cfe8ff" stroke-width="2.5"/>'
    '<ellipse cx="32" cy="32" rx="29" ry="12" fill="none" stroke="#cfe8ff" stroke-width="2"/>'
    '<path d="M38 40 L56 54 L50 56 L54 62 L50 63 L46 57 L41 60 Z" fill="#f4a340" stroke="#7a4a10" stroke-width="1.5"/>'))

# --- the splash screen's background (481 x 360, turned into a GIF below) -------------------

write("Images/PelmarDock.svg", svg(481, 360,
    # Plain bands rather than a gradient: the GIF conversion keeps them as they are.
    '<rect width="481" height="360" fill="#fbe7c6"/>'
    '<rect width="481" height="60" fill="#f7c98b"/>'
    '<rect y="60" width="481" height="50" fill="#f9d7a5"/>'
    '<circle cx="380" cy="90" r="38" fill="#fff3c4" opacity="0.9"/>'
    '<rect y="190" width="481" height="170" fill="#6fb6d6"/>'
    '<path d="M0 200 q 30 -6 60 0 t 60 0 t 60 0 t 60 0 t 60 0 t 60 0 t 60 0 t 60 0" fill="none" stroke="#ffffff" opacity="0.6"/>'
    '<rect x="40" y="170" width="250" height="14" fill="#8a5a35"/>'
    + "".join(f'<rect x="{50 + 40 * i}" y="184" width="8" height="60" fill="#6b4426"/>' for i in range(6)) +
    '<path d="M120 170 L150 110 L150 170 Z" fill="#ffffff" stroke="#c9c9c9"/>'
    '<path d="M100 172 L200 172 L190 188 L110 188 Z" fill="#b5522f"/>'
    '<rect x="0" y="330" width="481" height="30" fill="#ffffff" opacity="0.35"/>'))

# --- sound cues -------------------------------------------------------------------------

RATE = 22050
CUES = {  # cue: notes as (semitones above the theme's base, length in seconds)
    "tabSwitch": [(7, 0.06)],
    "websiteDone": [(0, 0.08), (4, 0.08), (7, 0.14)],
    "goOffline": [(7, 0.1), (0, 0.16)],
    "backOnline": [(0, 0.1), (7, 0.16)],
    "requestDownload": [(0, 0.07), (12, 0.12)],
    "removeDownload": [(5, 0.08), (0, 0.12)],
    "removeAllDownloads": [(12, 0.07), (7, 0.07), (0, 0.14)],
    "getSource": [(2, 0.07), (9, 0.1)],
    "eraseCode": [(9, 0.05), (5, 0.05), (2, 0.1)],
    "seeCodeBrowser": [(4, 0.07), (11, 0.12)],
    "colorCode": [(0, 0.05), (4, 0.05), (7, 0.05), (12, 0.1)],
    "viewLinks": [(5, 0.09)],
    "viewImages": [(9, 0.09)],
    "HTMLTags": [(2, 0.06), (2, 0.06)],
    "METATags": [(11, 0.06), (11, 0.06)],
}
# Each theme its own voice: beach a warm marimba, space a glassy sine, winter a bell.
VOICES = [
    (392.0, lambda t, f: math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 4 * f * t) * math.exp(-30 * t), 18),
    (523.25, lambda t, f: math.sin(2 * math.pi * f * t + 0.8 * math.sin(2 * math.pi * 2 * f * t)), 9),
    (659.25, lambda t, f: math.sin(2 * math.pi * f * t) + 0.5 * math.sin(2 * math.pi * 2.76 * f * t), 12),
]


def render(notes, base, voice, decay):
    samples = []
    for semitones, length in notes:
        f = base * 2 ** (semitones / 12)
        n = int(RATE * length)
        for i in range(n):
            t = i / RATE
            attack = min(1.0, i / (RATE * 0.004))
            release = min(1.0, (n - i) / (RATE * 0.01))
            samples.append(0.35 * attack * release * math.exp(-decay * t) * voice(t, f))
    samples += [0.0] * int(RATE * 0.03)
    return samples


for index, (base, voice, decay) in enumerate(VOICES):
    for cue, notes in CUES.items():
        path = os.path.join(ROOT, f"Themes/Sounds{index}/{cue}.wav")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = render(notes, base, voice, decay)
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in data))

# The splash screen takes a GIF; ImageMagick turns the drawing into one when it is here.
import shutil, subprocess
if shutil.which("convert"):
    subprocess.run(["convert", os.path.join(ROOT, "Images/PelmarDock.svg"), os.path.join(ROOT, "Images/PelmarDock.gif")],
                   check=True)
