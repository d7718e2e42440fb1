#!/usr/bin/env bash
# The default MP4 export (1080p, 30 fps, H.264) of recordings made as the recorder makes
# them (H.264 in a QuickTime movie, 60 fps, a key frame every second, no B-frames), at
# 1920x1080 and 2560x1600, 10 s and 120 s long, against its floor: the ffmpeg command line
# that decodes the same file and encodes the same frames (every second one, scaled to the
# export's size) with the export's x264 settings (High, 8 Mbit/s, a key frame a second,
# three B-frames, veryfast, index at the front).
#
# Our export runs on an edited project: a pointer log with clicks, padding over a wallpaper
# with a shadow and rounded corners, and a zoom frame in every 10 s (export_bench
# BM_ExportMP4). Runs alternate ours and ffmpeg's; the table shows medians of wall time,
# CPU time and peak memory and the ratios ours / ffmpeg. Both outputs are checked: codec,
# size, frame count and length must match, or the row says which differ.
#
# Then the pictures: PSNR of an export without edits (the video fills the frame) against
# the recording's frames scaled to the same size by ffmpeg.
#   bench/compare-export.sh [build folder]
# ROUNDS (default 3) sets the runs of each; TAVREN_BENCH_MEDIA keeps the generated
# recordings between calls (default /tmp/tavren-bench-media).
set -euo pipefail
build=${1:-build/release}
rounds=${ROUNDS:-3}
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/export-bench-common.sh"

floor() { # recording output width height
  measure $ff -i "$1" -an -vf "fps=30,scale=$3:$4:flags=bicubic" -c:v libx264 -preset veryfast -profile:v high \
    -b:v 8M -g 30 -keyint_min 30 -bf 3 -x264-params scenecut=0 -pix_fmt yuv420p -movflags +faststart "$2"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '%-9s %4s | %22s | %22s | %10s %5s %5s | %s\n' "source" "len" "ffmpeg wall/cpu/MiB" "export wall/cpu/MiB" \
  "wall ratio" "cpu" "mem" "outputs"
for size in 1920x1080 2560x1600; do
  declare -A peak=()
  for seconds in 10 120; do
    source=$(recording "$size" "$seconds")
    # A first export warms the caches and tells the output size.
    ours "$source" "$work/ours.mp4" BM_ExportMP4 > /dev/null
    read -r _ width height _ <<< "$(describe "$work/ours.mp4")"
    fw=() fc=() fm=() ow=() oc=() om=()
    for _ in $(seq "$rounds"); do
      read -r w c m <<< "$(floor "$source" "$work/floor.mp4" "$width" "$height")"; fw+=("$w"); fc+=("$c"); fm+=("$m")
      read -r w c m <<< "$(ours "$source" "$work/ours.mp4" BM_ExportMP4)"; ow+=("$w"); oc+=("$c"); om+=("$m")
    done
    F=($(echo "${fw[*]}" | median) $(echo "${fc[*]}" | median) $(echo "${fm[*]}" | median))
    O=($(echo "${ow[*]}" | median) $(echo "${oc[*]}" | median) $(echo "${om[*]}" | median))
    problems=$(compare_outputs "$work/ours.mp4" "$work/floor.mp4" 0.034)
    peak[$seconds]=${O[2]}
    printf '%-9s %3ss | %6.2fs %6.2fs %5d | %6.2fs %6.2fs %5d | %10.2f %5.2f %5.2f | %s\n' "$size" "$seconds" \
      "${F[0]}" "${F[1]}" $((${F[2]%.*} / 1024)) "${O[0]}" "${O[1]}" $((${O[2]%.*} / 1024)) \
      "$(ratio "${O[0]}" "${F[0]}")" "$(ratio "${O[1]}" "${F[1]}")" "$(ratio "${O[2]}" "${F[2]}")" \
      "${problems:-same codec, size ${width}x$height, frames, length}"
  done
  printf '%-9s peak memory 120 s / 10 s: %.2f\n' "$size" "$(ratio "${peak[120]}" "${peak[10]}")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "PSNR of an export without edits against the recording's frames scaled by ffmpeg (10 s):"
# Both sides are numbered in a time base of whole frames: the psnr filter pairs a picture with
# the other side's latest one at or before it, and N/30 in the MP4's 1/90000 base rounds some
# pictures a tick early, which paired them with the frame before and read about 28 dB for 42.
paired="settb=1/30,setpts=N"
for size in 1920x1080 2560x1600; do
  source=$(recording "$size" 10)
  ours "$source" "$work/plain.mp4" BM_ExportPlainMP4 > /dev/null
  read -r _ width height _ <<< "$(describe "$work/plain.mp4")"
  psnr=$(ffmpeg -nostdin -hide_banner -i "$work/plain.mp4" -i "$source" -lavfi \
    "[0]$paired[a];[1]fps=30,scale=$width:$height:flags=bicubic,$paired[b];[a][b]psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | cut -d: -f2)
  printf '%-9s -> %sx%s  PSNR average %s dB\n' "$size" "$width" "$height" "$psnr"
done
