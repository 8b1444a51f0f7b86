#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole-gallery job of the shared gallery bench (200-px-high thumbnails, 1024-px-high
# converted copies, quality 85, every picture on one index page), once with JPEG alone and once
# with AVIF (or the formats given) beside every JPEG, alternating in the same sitting. Prints the
# medians of RUNS rounds (default 3), the ratio, and the bytes of each format the run wrote.
#   usage: bench/generator/formats-time.sh PATH/TO/vignettarium-cli [FORMATS]
#   FORMATS: the setting's value, 1 AVIF (default), 2 WebP, 3 AVIF and WebP
# The corpus comes from the corpus script (BENCHDATA, default ~/.cache/vignettarium-bench).
set -euo pipefail
cli=$(realpath "${1:?usage: formats-time.sh PATH/TO/vignettarium-cli [FORMATS]}")
formats=${2:-1}
corpus=${VTM_CORPUS:-${BENCHDATA:-$HOME/.cache/vignettarium-bench}/corpus/jpg}
[[ -d $corpus ]] || { echo "no corpus at $corpus: run the corpus script first" >&2; exit 1; }
runs=${RUNS:-3}
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
files=("$corpus"/*.jpg)
project() { # $1: the project file, $2: the extra formats
  {
    echo "[Settings]"; echo "SaveDir=$t/out"; echo "chkGenThumbnails=1"; echo "chkRelativity=1"; echo "txtSize0=200"
    echo "TNQuality=-85"; echo "OPicQuality=-85"; echo "chkConvertOPics=1"; echo "chkORelativity=1"; echo "txtSize4=1024"
    echo "txtMaxPicsPerPage=999"; echo "optExtraFormats=$2"; echo "[GfxFiles]"; echo "Count=${#files[@]}"
    n=1; for f in "${files[@]}"; do echo "FilePath$n=$(dirname "$f")"; echo "FileName$n=$(basename "$f")"; n=$((n+1)); done
  } > "$1"
}
project "$t/jpeg.vtmini" 0
project "$t/extra.vtmini" "$formats"
export QT_QPA_PLATFORM=offscreen
now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bytes() { find "$t/out" -name "*.$1" -printf '%s\n' | awk '{s+=$1} END {print s+0}'; }
for ((r = 1; r <= runs; r++)); do
  for kind in jpeg extra; do
    rm -rf "$t/out"; mkdir -p "$t/out"
    s=$(now); "$cli" generate "$t/$kind.vtmini" --full >/dev/null; echo "$(now) - $s" | bc >> "$t/$kind"
  done
done
jpeg=$(median < "$t/jpeg"); extra=$(median < "$t/extra")
echo "photos=${#files[@]} runs=$runs formats=$formats jpeg-only=${jpeg}s with-formats=${extra}s" \
  "ratio=$(echo "scale=2; $extra / $jpeg" | bc)"
echo "bytes of the last run: jpg=$(bytes jpg) avif=$(bytes avif) webp=$(bytes webp)"
