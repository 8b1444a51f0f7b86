# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes Vignettarium project files (.vtmini) for the demo and the browser test.

Picture paths in a project file are absolute, so the project is written on the machine that
uses it, next to nothing else: every setting not given here keeps its new-project value.
"""

import os

# The demo pictures with a German title and description; <SIZE> becomes the file size.
PICTURES = [
    ("morgenrot.jpg", "Morgenrot", "Die ersten Sonnenstrahlen über den Bergen."),
    ("mittagssee.jpg", "Mittag am See", "Ruhiges Wasser, ein heller Himmel.!NEWLINE!Dateigrösse: <SIZE>"),
    ("abendhuegel.jpg", "Abendhügel", "Die Hügel färben sich rot."),
    ("mondnacht.jpg", "Mondnacht", "Sterne über dem Tal."),
    ("winterfeld.jpg", "Winterfeld", "Schnee, so weit das Auge reicht."),
    ("herbstwald.jpg", "Herbstwald", "Ein Bild im Hochformat: <SIZE>"),
    ("fjord.jpg", "Fjord", "Zwischen steilen Hängen liegt das Wasser still."),
    ("duenen.jpg", "Dünen", "Warmer Sand am Nachmittag."),
    ("regenbogenmeer.jpg", "Meer", "Weit draussen zieht ein Schiff vorbei."),
    ("lavendel.jpg", "Lavendel", "Violette Hänge im Hochformat."),
    ("polarlicht.jpg", "Polarlicht", "Grünes Licht in einer klaren Nacht."),
    ("sommerwiese.jpg", "Sommerwiese", "Zum Schluss: ein Sommertag. <SIZE>"),
]

DEMO_SETTINGS = {
    "cboPattern": "Standard",
    "optPattern": "0",
    "txtTitle": "Landschaften – eine Vignettarium-Demo",
    "TextFont": "",
    "chkGenThumbnails": "1",
    "TNQuality": "-85",
    "optSize": "0",
    "chkRelativity": "1",
    "txtSize0": "120",
    "txtMaxPicsPerLine": "3",
    "txtMaxPicsPerPage": "6",
    "chkPicsOwnFolder": "1",
    "chkShowFileName0": "1",
    "chkShowFileName1": "1",
    "chkToolTips": "1",
    "chkPicInSite": "1",
    "chkLinkPics": "1",
    "chkBtnPrev": "1",  # the grey buttons beside the program
    "chkBtnNext": "1",
    "chkBtnIdx": "1",
    "chkMetaRef": "0",
    "chkNewWin": "0",
    "chkUseJS": "0",
    "optLanguage": "0",
    "optBG": "0",
    "newTextColor": "3355443",  # #333333
    "newBGColor": "16777215",
    "optDialog": "2",
    "ShowWizard": "True",
}


def write_project(path, pictures_dir, settings, javascript=None, pictures=PICTURES):
    """Writes the project file at `path` for the pictures in `pictures_dir`."""
    pictures_dir = os.path.abspath(pictures_dir)
    lines = ["[Settings]"]
    lines += [f"{key}={value}" for key, value in settings.items()]
    lines += ["", "[JavaScript]"]
    lines += [f"{key}={value}" for key, value in (javascript or {}).items()]
    lines += ["", "[GfxFiles]", f"Count={len(pictures)}"]
    for n, (name, title, desc) in enumerate(pictures, start=1):
        lines += [
            f"FilePath{n}={pictures_dir}",
            f"FileName{n}={name}",
            f"FileTitle{n}={title}",
            f"FileDesc{n}={desc}",
        ]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))
