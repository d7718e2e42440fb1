#!/usr/bin/env bash
# The default GIF export (480p, 15 fps) of a 10 s 1920x1080 recording made as the recorder
# makes them, as a whole process (export_bench BM_ExportGIF: decoding, frames, palettes,
# file), against whole ffmpeg processes that decode the same file and turn the same frames
# into a GIF with palettegen/paletteuse: once with one palette for the whole clip (ffmpeg's
# usual two-pass form) and once with a palette per frame, as ours. Runs alternate; the rows
# show medians of wall time, CPU time and peak memory, the size, and the SSIM of every GIF
# against the recording's frames scaled to the GIF's size by ffmpeg. The ratios are ours /
# that row (time and size: below 1 is faster or smaller; SSIM: above 1 is closer). Both
# outputs are checked: size, frame count and length must match.
# Last, the peak memory of our export of a 120 s recording against the 10 s one.
#   bench/compare-gif.sh [build folder]
# ROUNDS (default 3) sets the runs of each; TAVREN_BENCH_MEDIA as in compare-export.sh.
set -euo pipefail
build=${1:-build/release}
rounds=${ROUNDS:-3}
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/export-bench-common.sh"

source=$(recording 1920x1080 10)
read -r _ width height _ <<< "$(ours "$source" "$work/ours.gif" BM_ExportGIF > /dev/null; describe "$work/ours.gif")"
# The frames our export shows: the recording's (60 fps) at exactly every 1/15 s. ffmpeg's fps
# filter would take the frame after each of those, so every GIF would be held against
# pictures 1/60 s apart from what ours shows.
frames="select=not(mod(n\\,4)),setpts=N/15/TB,scale=$width:$height:flags=bicubic"
gif() { # name filter
  measure $ff -i "$source" -filter_complex "$frames,split[a][b];$2" "$work/$1.gif"
}
global() { gif global "[a]palettegen[p];[b][p]paletteuse"; }
single() { gif single "[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1"; }
mine() { ours "$source" "$work/ours.gif" BM_ExportGIF; }

declare -A wall cpu peak
for _ in $(seq "$rounds"); do
  for run in global single mine; do
    read -r w c m <<< "$($run)"
    wall[$run]+=" $w"; cpu[$run]+=" $c"; peak[$run]+=" $m"
  done
done

ssim() { # gif: the mean SSIM (All) against the recording's frames at the GIF's size
  # Both sides numbered in whole frames, so that each picture is paired with its own (in the
  # GIF's 1/100 s base, N/15 lands a tick early and would pair it with the frame before).
  ffmpeg -nostdin -hide_banner -i "$1" -i "$source" -lavfi \
    "[0]settb=1/15,setpts=N,format=rgb24[a];[1]$frames,settb=1/15,setpts=N,format=rgb24[b];[a][b]ssim" -f null - 2>&1 |
    grep -o 'All:[0-9.]*' | cut -d: -f2
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; ${width}x$height GIF of $source"
ours_wall=$(echo "${wall[mine]}" | median)
ours_bytes=$(stat -c %s "$work/ours.gif")
ours_ssim=$(ssim "$work/ours.gif")
for run in mine global single; do
  file="$work/$run.gif"; [[ $run == mine ]] && file="$work/ours.gif"
  w=$(echo "${wall[$run]}" | median); bytes=$(stat -c %s "$file"); quality=$(ssim "$file")
  problems=$(compare_outputs "$work/ours.gif" "$file" 0.1)
  printf '%-30s wall %6.2fs cpu %6.2fs peak %4d MiB  %9d bytes  SSIM %.5f | ours/this: time %.2f size %.2f SSIM %.4f | %s\n' \
    "$(case $run in mine) echo "ours (palette per frame)";; global) echo "ffmpeg one palette";;
       single) echo "ffmpeg palette per frame";; esac)" \
    "$w" "$(echo "${cpu[$run]}" | median)" $(($(echo "${peak[$run]}" | median | cut -d. -f1) / 1024)) "$bytes" "$quality" \
    "$(ratio "$ours_wall" "$w")" "$(ratio "$ours_bytes" "$bytes")" "$(ratio "$ours_ssim" "$quality")" \
    "${problems:-same size, frames, length}"
done

long=$(recording 1920x1080 120)
read -r _ _ long_peak <<< "$(ours "$long" "$work/long.gif" BM_ExportGIF)"
printf 'peak memory of our export: 10 s %d MiB, 120 s %d MiB, ratio %.2f\n' $(($(echo "${peak[mine]}" | median | cut -d. -f1) / 1024)) \
  $((long_peak / 1024)) "$(ratio "$long_peak" "$(echo "${peak[mine]}" | median)")"
