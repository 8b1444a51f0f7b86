#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Photos per second of our converter beside vipsthumbnail, GraphicsMagick and the
# `djpeg -scale 1/8` floor, on the same files in the same run, plus the peak memory for a
# 50-megapixel photo.
#
#   bench/imaging/run.sh [BUILD_DIR]      (default: build)
#   CORPUS=dir   the photos (default: the corpus made by the corpus script)
#   REPEAT=n     rounds; every figure is the median over them (default 3)
#   THREADS=n    parallel conversions (default: number of cores)
set -euo pipefail
export VIPS_WARNING=0

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
bench=$build/bin/vtm_imaging_bench
BENCHDATA=${BENCHDATA:-${XDG_CACHE_HOME:-$HOME/.cache}/vignettarium-bench}
CORPUS=${CORPUS:-$BENCHDATA/corpus/jpg}
REPEAT=${REPEAT:-3}
THREADS=${THREADS:-$(nproc)}

for tool in "$bench" vipsthumbnail gm djpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
mapfile -t files < <(find "$CORPUS" -maxdepth 1 -type f -iname '*.jpg' | sort)
((${#files[@]})) || { echo "no photos in $CORPUS (run the corpus script first)" >&2; exit 1; }
mp=$(vipsheader -f width "${files[@]}" | paste - <(vipsheader -f height "${files[@]}") \
     | awk '{s += $1 * $2} END {printf "%.1f", s / 1e6}')

out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
list=$out/files; printf '%s\0' "${files[@]}" > "$list"

# Each tool command reads the NUL-separated list and writes into $out/o.
declare -A cmd=(
  [floor]="xargs -0 -P$THREADS -n4 sh -c 'for f; do djpeg -scale 1/8 \"\$f\" >/dev/null; done' _ < $list"
  [ours]="$bench --threads $THREADS --keep $out/o \$(tr '\\0' ' ' < $list)"
  [ours+copies]="$bench --copies --threads $THREADS --keep $out/o \$(tr '\\0' ' ' < $list)"
  [ours-qt+copies]="$bench --copies --decoder qt --threads $THREADS --keep $out/o \$(tr '\\0' ' ' < $list)"
  [vips]="VIPS_CONCURRENCY=1 xargs -0 -P$THREADS -n4 vipsthumbnail -s x200 -o '$out/o/tn_%s.jpg[Q=85,strip]' < $list"
  [vips+copies]="VIPS_CONCURRENCY=1 xargs -0 -P$THREADS -n4 sh -c 'vipsthumbnail -s x200 -o \"$out/o/tn_%s.jpg[Q=85,strip]\" \"\$@\" && vipsthumbnail -s 1024 -o \"$out/o/%s.jpg[Q=85,strip]\" \"\$@\"' _ < $list"
  [gm]="xargs -0 -P$THREADS -n4 sh -c 'for f; do gm convert -size 400x400 \"\$f\" -thumbnail x200 -quality 85 +profile \"*\" \"$out/o/tn_\${f##*/}\"; done' _ < $list"
  [gm+copies]="xargs -0 -P$THREADS -n4 sh -c 'for f; do gm convert -size 400x400 \"\$f\" -thumbnail x200 -quality 85 +profile \"*\" \"$out/o/tn_\${f##*/}\" && gm convert -size 2048x2048 \"\$f\" -thumbnail 1024x1024 -quality 85 +profile \"*\" \"$out/o/\${f##*/}\"; done' _ < $list"
)
order=(floor ours ours+copies ours-qt+copies vips vips+copies gm gm+copies)

declare -A wall cpu
for ((r = 1; r <= REPEAT; r++)); do
  for name in "${order[@]}"; do
    rm -rf "$out/o"; mkdir -p "$out/o"
    t=$( { /usr/bin/time -f '%e %U %S' bash -c "${cmd[$name]}" >/dev/null 2>"$out/err"; } 2>&1 | tail -n1 || true)
    if ! [[ $t =~ ^[0-9.]+\ [0-9.]+\ [0-9.]+$ ]]; then
      t=$(tail -n1 "$out/err")
      [[ $t =~ ^[0-9.]+\ [0-9.]+\ [0-9.]+$ ]] || { echo "$name failed:" >&2; cat "$out/err" >&2; exit 1; }
    fi
    read -r e u s <<<"$t"
    wall[$name]+="$e "
    cpu[$name]+="$(awk -v u="$u" -v s="$s" 'BEGIN {print u + s}') "
  done
  echo "round $r of $REPEAT done" >&2
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
echo "${#files[@]} photos, $mp MP, $THREADS threads, median of $REPEAT rounds"
printf '%-16s %9s %9s %11s %12s\n' tool wall_s cpu_s photos/s x_floor_wall
floor=$(median <<<"${wall[floor]}")
for name in "${order[@]}"; do
  w=$(median <<<"${wall[$name]}"); c=$(median <<<"${cpu[$name]}")
  awk -v n="$name" -v w="$w" -v c="$c" -v k="${#files[@]}" -v f="$floor" \
    'BEGIN {printf "%-16s %9.2f %9.2f %11.2f %12.2f\n", n, w, c, k / w, w / f}'
done

# Peak memory for a 50-megapixel photo, thumbnail plus copy: baseline, progressive, and
# progressive without chroma subsampling (the worst case: the decoder keeps every coefficient).
big=$BENCHDATA/corpus/big
mkdir -p "$big"
largest=$(ls -S "${files[@]}" | sed -n 1p)
if [[ ! -s $big/50mp-progressive-444.jpg ]]; then
  w=$(vipsheader -f width "$largest") h=$(vipsheader -f height "$largest")
  scale=$(awk -v w="$w" -v h="$h" 'BEGIN {printf "%.4f", sqrt(50e6 / (w * h))}')
  vips resize "$largest" "$big/50mp.v" "$scale"
  vips copy "$big/50mp.v" "$big/50mp-baseline-420.jpg[Q=90,subsample_mode=on]"
  vips copy "$big/50mp.v" "$big/50mp-progressive-420.jpg[Q=90,interlace,subsample_mode=on]"
  vips copy "$big/50mp.v" "$big/50mp-progressive-444.jpg[Q=90,interlace,subsample_mode=off]"
  rm -f "$big/50mp.v"
fi
for f in "$big"/50mp-*.jpg; do
  peak=$( { /usr/bin/time -v "$bench" --copies --threads 1 "$f" >/dev/null; } 2>&1 \
          | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
  echo "peak memory, $(vipsheader -f width "$f")x$(vipsheader -f height "$f") $(basename "$f"): $((peak / 1024)) MB"
done
