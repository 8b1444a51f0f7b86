#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the demo gallery of the pictures in demo/pictures with the shipped design DESIGN
# (default Standard) and, with --screenshots, takes pictures of it at desktop and phone width.
#   demo/build-demo.sh [--design NAME] [--screenshots]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
design=Standard
screenshots=0
while (($#)); do
  case $1 in
    --design) design=$2; shift 2 ;;
    --screenshots) screenshots=1; shift ;;
    *) echo "Aufruf: $0 [--design NAME] [--screenshots]" >&2; exit 1 ;;
  esac
done

cli=$build/bin/vignettarium-cli
[[ -x $cli ]] || cmake --build "$build" --target vignettarium-cli
out=$build/demo
rm -rf "$out/galerie"
mkdir -p "$out/galerie"
python3 - "$root/demo" "$out/demo.vtmini" "$design" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import vtmproject
settings = dict(vtmproject.DEMO_SETTINGS, cboPattern=sys.argv[3])
vtmproject.write_project(sys.argv[2], sys.argv[1] + "/pictures", settings)
PY

"$cli" generate "$out/demo.vtmini" --save-dir "$out/galerie" > "$out/upload-list.txt"
echo "Galerie: $out/galerie/index1.html ($(wc -l < "$out/upload-list.txt") Dateien)"

if ((screenshots)); then
  shoot() { # page, picture, width, height
    local profile
    profile=$(mktemp -d)
    chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$profile" \
      --window-size="$3,$4" --screenshot="$2" "file://$1" 2>/dev/null
    rm -rf "$profile"
  }
  shoot "$out/galerie/index1.html" "$root/docs/demo-desktop.png" 1280 800
  shoot "$out/galerie/index1.html" "$root/docs/demo-phone.png" 375 812
  shoot "$out/galerie/index_img/mittagssee.jpg.html" "$root/docs/demo-picture-phone.png" 375 812
  echo "Bildschirmfotos in docs/"
fi
