#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A gallery of phone-sized HEIC pictures against its floor, in one sitting:
#   ours  = vignettarium-cli generate over 40 HEIC of 12 MP (200-px-high thumbnails, 1024-px-high
#           converted copies, quality 85, as gallery-vs-floor.sh does for JPEG)
#   floor = heif-convert of the same files to Y4M (decoding alone, no colour conversion, no
#           compression; this libheif's tools write no PPM), two processes
# Prints the medians of RUNS rounds (default 3) and the ratio ours/floor. Then the memory of one
# 48-MP HEIC converted alone, single and as a grid (peak RSS of the process against the picture's
# decoded RGB size), and what colour management costs: the same gallery with Display P3 pictures
# (nclx) against sRGB ones.
#   usage: heic-vs-floor.sh PATH/TO/vignettarium-cli      (COLOUR=0 leaves out the colour round)
# The pictures are made once from the JPEG corpus with heif-enc and kept in BENCHDATA/heic.
set -euo pipefail
cli=$(realpath "${1:?usage: heic-vs-floor.sh PATH/TO/vignettarium-cli}")
data=${BENCHDATA:-$HOME/.cache/vignettarium-bench}
corpus=$data/corpus/jpg
[[ -d $corpus ]] || { echo "no corpus at $corpus: run make-corpus.sh of the shared bench" >&2; exit 1; }
for tool in heif-enc heif-convert convert /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps/bench.txt)" >&2; exit 1; }
done
runs=${RUNS:-3}
heic=$data/heic
mkdir -p "$heic"
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT

# 12 MP (4000 x 3000) pictures, as a phone stores them, from the first COUNT (40) of the corpus.
# x265's fastest preset keeps making them bearable; the decoder's work is much the same.
count=${COUNT:-40}
mapfile -t sources < <(ls "$corpus"/*.jpg | head -"$count")
for f in "${sources[@]}"; do
  out=$heic/$(basename "${f%.jpg}").heic
  [[ -s $out ]] && continue
  convert "$f" -resize '4000x3000!' -quality 95 "$t/in.jpg"
  heif-enc -q 80 -p preset=ultrafast -o "$out" "$t/in.jpg" >/dev/null
done
files=()
for f in "${sources[@]}"; do files+=("$heic/$(basename "${f%.jpg}").heic"); done

project() { # project file over the given pictures
  local p=$1; shift
  {
    echo "[Settings]"; echo "SaveDir=$t/out"; echo "chkGenThumbnails=1"; echo "chkRelativity=1"; echo "txtSize0=200"
    echo "TNQuality=-85"; echo "OPicQuality=-85"; echo "chkConvertOPics=1"; echo "chkORelativity=1"; echo "txtSize4=1024"
    echo "txtMaxPicsPerPage=999"; echo "[GfxFiles]"; echo "Count=$#"
    local n=1; for f in "$@"; do echo "FilePath$n=$(dirname "$f")"; echo "FileName$n=$(basename "$f")"; n=$((n+1)); done
  } > "$p"
}
project "$t/p.vtmini" "${files[@]}"
export QT_QPA_PLATFORM=offscreen
now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for ((r = 1; r <= runs; r++)); do
  rm -rf "$t/out"; mkdir -p "$t/out" "$t/y4m"
  s=$(now); "$cli" generate "$t/p.vtmini" >/dev/null; echo "$(now) - $s" | bc >> "$t/ours"
  s=$(now)
  printf '%s\0' "${files[@]}" | xargs -0 -P2 -I{} sh -c 'heif-convert "$1" "$2/$(basename "$1").y4m" >/dev/null' _ {} "$t/y4m"
  echo "$(now) - $s" | bc >> "$t/floor"
  rm -rf "$t/y4m"
done
ours=$(median < "$t/ours"); floor=$(median < "$t/floor")
echo "heic=${#files[@]} of 12 MP runs=$runs ours=${ours}s floor=${floor}s" \
  "ours/floor=$(echo "scale=2; $ours / $floor" | bc)"
thumbs=$(find "$t/out" -name '*.jpg' -size -40k | head -200)
if [[ -n $thumbs ]]; then
  echo "mean size of the small JPEGs we wrote: $(cat $thumbs | wc -c | awk -v n="$(echo "$thumbs" | wc -l)" '{printf "%d", $1 / n}') bytes"
fi

# Memory: one 48-MP picture (8000 x 6000) converted alone, as one coded picture (what heif-enc
# writes) and as a grid of 512-pixel tiles (what phones write; made by vtm_heif_grid beside the
# program, where the tests are built). Peak RSS of the whole process (/usr/bin/time %M) against the
# picture's decoded size as RGB of 8 bits; then the same without the process's own baseline, the
# peak RSS of the same run over a 64 x 48 HEIC.
big=$heic/48mp.heic grid=$heic/48mp-grid.heic
if [[ ! -s $big || ! -s $grid ]]; then
  convert "${sources[0]}" -resize '8000x6000!' -quality 95 "$t/in.jpg"
  [[ -s $big ]] || heif-enc -q 80 -p preset=ultrafast -o "$big" "$t/in.jpg" >/dev/null
  maker=$(dirname "$cli")/vtm_heif_grid
  [[ -s $grid || ! -x $maker ]] || "$maker" "$t/in.jpg" "$grid" -q 80 -p preset=ultrafast
fi
peak() { # peak RSS in KiB of generate over one picture
  project "$t/one.vtmini" "$1"
  rm -rf "$t/out"; mkdir -p "$t/out"
  /usr/bin/time -f %M -o "$t/rss" "$cli" generate "$t/one.vtmini" >/dev/null
  cat "$t/rss"
}
convert -size 64x48 gradient:red-blue "$t/tiny.png" && heif-enc -q 80 -o "$t/tiny.heic" "$t/tiny.png" >/dev/null
base=$(peak "$t/tiny.heic")
decoded=$((8000 * 6000 * 3 / 1024))
for f in "$big" "$grid"; do
  [[ -s $f ]] || continue
  rss=$(peak "$f")
  echo "48 MP $(basename "$f"): peak RSS ${rss} KiB, decoded RGB ${decoded} KiB, ratio $(echo "scale=2; $rss / $decoded" | bc);" \
    "without the baseline of ${base} KiB $(echo "scale=2; ($rss - $base) / $decoded" | bc)"
done

# What colour costs: the JPEG corpus as it is (sRGB, nothing to convert) against the same files
# carrying an Adobe RGB profile (every result converted), same sitting.
profile=${VTM_COLOUR_PROFILE:-/usr/share/color/icc/colord/AdobeRGB1998.icc}
if [[ ${COLOUR:-1} != 0 ]] && command -v exiftool >/dev/null && [[ -f $profile ]]; then
  mkdir -p "$t/tagged"
  mapfile -t jpegs < <(ls "$corpus"/*.jpg | head -"$count")
  for f in "${jpegs[@]}"; do
    # On a copy: exiftool's -o with -overwrite_original moves the source instead of copying it.
    cp "$f" "$t/tagged/"
    exiftool -q -q -overwrite_original "-icc_profile<=$profile" "$t/tagged/$(basename "$f")"
  done
  project "$t/plain.vtmini" "${jpegs[@]}"
  project "$t/tagged.vtmini" "$t/tagged"/*.jpg
  for ((r = 1; r <= runs; r++)); do
    rm -rf "$t/out"; mkdir -p "$t/out"
    s=$(now); "$cli" generate "$t/plain.vtmini" >/dev/null; echo "$(now) - $s" | bc >> "$t/plain.times"
    rm -rf "$t/out"; mkdir -p "$t/out"
    s=$(now); "$cli" generate "$t/tagged.vtmini" >/dev/null; echo "$(now) - $s" | bc >> "$t/tagged.times"
  done
  plain=$(median < "$t/plain.times"); tagged=$(median < "$t/tagged.times")
  echo "colour: sRGB=${plain}s profiled=${tagged}s profiled/sRGB=$(echo "scale=3; $tagged / $plain" | bc)"
fi
