#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole gallery run over the benchmark corpus (thumbnails 200 px high, converted originals
# 768 px high, every page) beside the `djpeg -scale 1/8` floor and vipsthumbnail making the same
# two sizes, on the same files in the same run.
#
#   bench/generator/run.sh [BUILD_DIR]    (default: build)
#   CORPUS=dir   the photos (default: the corpus made by the corpus script)
#   REPEAT=n     rounds; every figure is the median over them (default 3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
bench=$build/bin/vtm_generator_bench
BENCHDATA=${BENCHDATA:-${XDG_CACHE_HOME:-$HOME/.cache}/vignettarium-bench}
CORPUS=${CORPUS:-$BENCHDATA/corpus/jpg}
REPEAT=${REPEAT:-3}
THREADS=$(nproc)

for tool in "$bench" djpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
mapfile -t files < <(find "$CORPUS" -maxdepth 1 -type f -iname '*.jpg' | sort)
((${#files[@]})) || { echo "no photos in $CORPUS (run the corpus script first)" >&2; exit 1; }

out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
list=$out/files; printf '%s\0' "${files[@]}" > "$list"

declare -A cmd=(
  [floor]="xargs -0 -P$THREADS -n4 sh -c 'for f; do djpeg -scale 1/8 \"\$f\" >/dev/null; done' _ < $list"
  [gallery]="xargs -0 $bench --keep $out/o < $list"
)
order=(floor gallery)
if command -v vipsthumbnail >/dev/null; then
  cmd[vips]="VIPS_CONCURRENCY=1 xargs -0 -P$THREADS -n4 sh -c 'vipsthumbnail -s x200 -o \"$out/o/tn_%s.jpg[Q=85,strip]\" \"\$@\" && vipsthumbnail -s x768 -o \"$out/o/%s.jpg[Q=85,strip]\" \"\$@\"' _ < $list"
  order+=(vips)
fi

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
echo "${#files[@]} photos, $THREADS cores, median of $REPEAT rounds"
printf '%-10s %9s %9s %11s %12s\n' run wall_s cpu_s photos/s x_floor_wall
floor=$(median <<<"${wall[floor]}")
for name in "${order[@]}"; do
  w=$(median <<<"${wall[$name]}"); c=$(median <<<"${cpu[$name]}")
  awk -v n="$name" -v w="$w" -v c="$c" -v k="${#files[@]}" -v f="$floor" \
    'BEGIN {printf "%-10s %9.2f %9.2f %11.2f %12.2f\n", n, w, c, k / w, w / f}'
done
