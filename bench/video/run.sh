#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Web videos of ten 15-second 1080p30 phone-like clips (five HEVC, five H.264, with AAC sound):
# our encoder beside the ffmpeg program with the same codec, preset, CRF, scale and threads, in
# the same sitting; the copies of clips that need no encoding; the poster frames.
#
#   bench/video/run.sh [BUILD_DIR]       (default: build)
#   THREADS=n   encoder and decoder threads for both (default: number of cores)
#   PRESET=p    x264 preset (default: veryfast, ours)   QUALITY=q  copies quality (default 80)
#   REPEAT=n    rounds per clip; each figure is the best of them (default 1)
#   PAIRS=n     how many of the five HEVC/H.264 pairs to use (default 5)
#
# The HEVC clips are encoded at their own 1080 lines; the H.264 clips are scaled to 720 lines
# (at 1080 they would be copied), and copied at 1080 for the copy figures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
bench=$build/bin/vtm_video_bench
THREADS=${THREADS:-$(nproc)}
PRESET=${PRESET:-veryfast}
QUALITY=${QUALITY:-80}
REPEAT=${REPEAT:-1}
PAIRS=${PAIRS:-5}
BENCHDATA=${BENCHDATA:-${XDG_CACHE_HOME:-$HOME/.cache}/vignettarium-bench}
clips=$BENCHDATA/clips
for tool in "$bench" ffmpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
crf=$(( 38 - QUALITY / 5 )); (( crf < 18 )) && crf=18

# The clips: moving test pictures with noise, so that the encoder has work like on a real clip, at
# the bit rates a phone records 1080p30 with (about 17 Mbit/s in H.264, 8 in HEVC). Without that cap
# the noise alone makes 100 Mbit/s, six times what any phone writes, and every decoded frame costs
# as much more.
clips=$clips/phone
mkdir -p "$clips"
sources=(testsrc2 mandelbrot life cellauto smptehdbars)
for ((i = 0; i < PAIRS; i++)); do
  src="${sources[$i]}=s=1920x1080:r=30"
  [[ ${sources[$i]} == life ]] && src="life=s=1920x1080:r=30:mold=10:ratio=0.1:death_color=#C83232:life_color=#00ff00"
  [[ ${sources[$i]} == cellauto ]] && src="cellauto=s=1920x1080:r=30:rule=110"
  for codec in hevc h264; do
    f=$clips/$codec-$i.mov
    [[ -s $f ]] && continue
    enc=(-c:v libx264 -preset veryfast -crf 20 -maxrate 17M -bufsize 34M -pix_fmt yuv420p)
    [[ $codec == hevc ]] && enc=(-c:v libx265 -preset ultrafast -crf 24 -pix_fmt yuv420p -tag:v hvc1
      -x265-params log-level=error:vbv-maxrate=8000:vbv-bufsize=16000)
    echo "making $f" >&2
    ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "$src" -f lavfi -i "sine=f=$((300 + 50 * i)):d=15" \
      -t 15 -vf "noise=alls=12:allf=t" "${enc[@]}" -c:a aac -b:a 128k "$f"
  done
done

out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
# Best wall time of REPEAT rounds and the peak memory of that round: "seconds kilobytes".
timed() {
  local best="" line
  for ((r = 0; r < REPEAT; r++)); do
    /usr/bin/time -f "%e %M" -o "$out/t" "$@" >/dev/null 2>"$out/err" || { cat "$out/err" >&2; exit 1; }
    line=$(tail -1 "$out/t")
    if [[ -z $best ]] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN{exit !(a < b)}'; then best=$line; fi
  done
  echo "$best"
}

printf '%-12s %10s %10s %7s %10s %10s\n' clip "ours s" "ffmpeg s" ratio "ours MB" "ffmpeg MB"
sum_ours=0; sum_peer=0
used=()
for ((i = 0; i < PAIRS; i++)); do used+=("$clips/hevc-$i.mov" "$clips/h264-$i.mov"); done
for f in "${used[@]}"; do
  name=$(basename "$f" .mov)
  height=1080; scale=()
  if [[ $name == h264-* ]]; then height=720; scale=(-vf scale=-2:720); fi
  ours=$(timed "$bench" webvideo "$f" "$out/ours.mp4" --height $height --threads "$THREADS" \
    --preset "$PRESET" --quality "$QUALITY")
  peer=$(timed ffmpeg -hide_banner -loglevel error -nostdin -y -threads "$THREADS" -i "$f" \
    -map 0:v:0 -map 0:a:0 "${scale[@]}" -c:v libx264 -preset "$PRESET" -crf "$crf" -profile:v high \
    -pix_fmt yuv420p -threads "$THREADS" -c:a copy -map_metadata -1 -movflags +faststart "$out/peer.mp4")
  read -r os om <<<"$ours"; read -r ps pm <<<"$peer"
  printf '%-12s %10.2f %10.2f %7.3f %10.0f %10.0f\n' "$name" "$os" "$ps" "$(awk -v a="$os" -v b="$ps" 'BEGIN{print a/b}')" \
    "$((om / 1024))" "$((pm / 1024))"
  sum_ours=$(awk -v a="$sum_ours" -v b="$os" 'BEGIN{print a+b}')
  sum_peer=$(awk -v a="$sum_peer" -v b="$ps" 'BEGIN{print a+b}')
done
printf '%-12s %10.2f %10.2f %7.3f   (goal: ratio <= 1.05)\n' all "$sum_ours" "$sum_peer" \
  "$(awk -v a="$sum_ours" -v b="$sum_peer" 'BEGIN{print a/b}')"

echo
printf '%-12s %10s %10s   (copies of H.264/AAC clips within 1080 lines; goal <= 0.2 s each)\n' clip "copy s" "MB"
for ((i = 0; i < PAIRS; i++)); do
  f=$clips/h264-$i.mov
  copy=$(timed "$bench" webvideo "$f" "$out/copy.mp4" --height 1080)
  read -r cs cm <<<"$copy"
  printf '%-12s %10.2f %10.0f\n' "$(basename "$f" .mov)" "$cs" "$((cm / 1024))"
done

echo
# The probe is the run's planning step for every clip (size, turn, length, copy or encode); the
# poster opens the clip again, finds its frame and makes it upright RGB.
echo "posters: probe + poster (poster alone, goal <= 80 each), ms:"
"$bench" poster "${used[@]}" | paste <(printf '%s\n' "${used[@]}" | xargs -n1 basename) - | column -t
