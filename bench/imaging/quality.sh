#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Quality of a whole gallery's thumbnails (200 px high) and converted copies (1024 px high,
# both quality 85): PSNR, SSIM and bytes against a Lanczos-3 reference computed in floating
# point from each original. Run it with an old and a new build to compare them.
#
#   bench/imaging/quality.sh PATH/TO/vignettarium-cli [PATH/TO/vtm_quality_bench]
#   CORPUS=dir   the photos (default: the corpus made by the corpus script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:?usage: quality.sh PATH/TO/vignettarium-cli [PATH/TO/vtm_quality_bench]}")
judge=$(realpath "${2:-$here/../../build/bin/vtm_quality_bench}")
BENCHDATA=${BENCHDATA:-${XDG_CACHE_HOME:-$HOME/.cache}/vignettarium-bench}
CORPUS=${CORPUS:-$BENCHDATA/corpus/jpg}
files=("$CORPUS"/*.jpg)
[[ -e ${files[0]} ]] || { echo "no photos in $CORPUS (run the corpus script first)" >&2; exit 1; }
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
{
  echo "[Settings]"; echo "SaveDir=$t/out"; echo "chkGenThumbnails=1"; echo "chkRelativity=1"; echo "txtSize0=200"
  echo "TNQuality=-85"; echo "OPicQuality=-85"; echo "chkConvertOPics=1"; echo "chkORelativity=1"; echo "txtSize4=1024"
  echo "txtMaxPicsPerPage=999"; echo "txtTNPrefix=tn_"; echo "[GfxFiles]"; echo "Count=${#files[@]}"
  n=1; for f in "${files[@]}"; do echo "FilePath$n=$(dirname "$f")"; echo "FileName$n=$(basename "$f")"; n=$((n+1)); done
} > "$t/p.vtmini"
mkdir -p "$t/out"
QT_QPA_PLATFORM=offscreen "$cli" generate "$t/p.vtmini" >/dev/null
pictures=$t/out; [[ -d $t/out/index_img ]] && pictures=$t/out/index_img
"$judge" --prefix tn_ "$CORPUS" "$pictures"
