#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bytes, SSIM and PSNR of the JPEG, AVIF and WebP files the converter makes from the same pixels:
# thumbnails 200 px high and copies 1024 px high at quality 85 over the photo corpus, judged
# against the reference of quality.sh. With --sweep: the figures behind the quality table in
# src/imaging/extraformats.cpp. Other options go to the bench (--avif-speed, --avif-encoder
# aom|svt, --avif-option KEY=VALUE for aom's own options, --avif-shift DQ to move the table's
# quantizer, --webp-method, --quality, --threads).
#
#   bench/imaging/formats.sh [PATH/TO/vtm_formats_bench] [--sweep] [OPTIONS]
#   CORPUS=dir   the photos (default: the corpus made by the corpus script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=$here/../../build/bin/vtm_formats_bench
if [[ $# -gt 0 && $1 != --* ]]; then bench=$(realpath "$1"); shift; fi
BENCHDATA=${BENCHDATA:-${XDG_CACHE_HOME:-$HOME/.cache}/vignettarium-bench}
CORPUS=${CORPUS:-$BENCHDATA/corpus/jpg}
ls "$CORPUS"/*.jpg >/dev/null 2>&1 || { echo "no photos in $CORPUS (run the corpus script first)" >&2; exit 1; }
exec "$bench" "$@" "$CORPUS"
