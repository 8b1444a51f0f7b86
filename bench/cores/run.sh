#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the second core brings: the whole gallery (200-px thumbnails, 1024-px copies, quality 85,
# one index page) over the benchmark corpus on the faster of the two cores alone and on both,
# beside djpeg -scale 1/8 over the same files. Each round runs both on each core alone and on two;
# the speed-up is the median of the rounds' own ratios, so a machine that is slower in one round
# does not count twice.
#
#   bench/cores/run.sh [BUILD_DIR]    (default: build)
#   CORPUS=dir   the photos (default: the corpus made by the corpus script)
#   REPEAT=n     rounds (default 5)
#   RAW=1        print every measurement too
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
cli=$build/bin/vignettarium-cli
BENCHDATA=${BENCHDATA:-${XDG_CACHE_HOME:-$HOME/.cache}/vignettarium-bench}
CORPUS=${CORPUS:-$BENCHDATA/corpus/jpg}
REPEAT=${REPEAT:-5}

for tool in "$cli" djpeg taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
(($(nproc) >= 2)) || { echo "needs two cores" >&2; exit 1; }
mapfile -t files < <(find "$CORPUS" -maxdepth 1 -type f -iname '*.jpg' | sort)
((${#files[@]})) || { echo "no photos in $CORPUS (run the corpus script first)" >&2; exit 1; }

t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
printf '%s\0' "${files[@]}" > "$t/files"
{
  echo "[Settings]"; echo "SaveDir=$t/out"; echo "chkGenThumbnails=1"; echo "chkRelativity=1"; echo "txtSize0=200"
  echo "TNQuality=-85"; echo "OPicQuality=-85"; echo "chkConvertOPics=1"; echo "chkORelativity=1"; echo "txtSize4=1024"
  echo "txtMaxPicsPerPage=999"; echo "[GfxFiles]"; echo "Count=${#files[@]}"
  n=1; for f in "${files[@]}"; do echo "FilePath$n=$(dirname "$f")"; echo "FileName$n=$(basename "$f")"; n=$((n+1)); done
} > "$t/p.vtmini"
export QT_QPA_PLATFORM=offscreen

# Prints "wall cpu peak_kb" of a command.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$t/time" "$@" >/dev/null 2>"$t/err" || { cat "$t/err" >&2; exit 1; }
  awk '{print $1, $2 + $3, $4}' "$t/time"
}
# The one-core runs go to each core in turn: on a virtual machine one core can be a fifth slower
# than the other, and measured on it alone the second core would seem to bring more than itself.
# A round's one-core time is the faster of the two; vs_core0 is the speed-up over core 0 alone.
for ((r = 1; r <= REPEAT; r++)); do
  for cpus in 0 1 0,1; do
    rm -rf "$t/out"; mkdir -p "$t/out"
    echo "ours $cpus $(measure taskset -c "$cpus" "$cli" generate "$t/p.vtmini")" >> "$t/log"
    procs=$((${#cpus} > 1 ? 2 : 1))
    echo "djpeg $cpus $(measure taskset -c "$cpus" xargs -0 -P$procs -n1 djpeg -scale 1/8 -outfile /dev/null < "$t/files")" >> "$t/log"
  done
  echo "round $r of $REPEAT done" >&2
done

[[ ${RAW:-0} == 1 ]] && cat "$t/log"
echo "${#files[@]} photos, median of $REPEAT rounds"
printf '%-6s %8s %8s %8s %10s %10s %12s\n' run wall1_s wall2_s cpu2_s speed-up vs_core0 peak2_MB
for name in ours djpeg; do
  awk -v n="$name" '
    function median(a, k,   i, j, x) {
      for (i = 2; i <= k; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
      return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    $1 == n && $2 == "0" { zero[++z] = $3 }
    $1 == n && $2 == "1" { one[++i] = zero[z] < $3 ? zero[z] : $3 }
    $1 == n && $2 == "0,1" { two[++j] = $3; cpu[j] = $4; if ($5 > peak) peak = $5; }
    END {
      for (k = 1; k <= j; k++) { ratio[k] = one[k] / two[k]; ratio0[k] = zero[k] / two[k] }
      # median() sorts in place: the ratios are taken first.
      printf "%-6s %8.2f %8.2f %8.2f %9.2fx %9.2fx %12.0f\n", n, median(one, i), median(two, j), median(cpu, j),
             median(ratio, j), median(ratio0, j), peak / 1024
    }' "$t/log"
done
