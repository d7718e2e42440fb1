#!/usr/bin/env bash
# A whole MP4 export of a 60 s 1920x1080 recording at 30 frames per second against its
# floor: the ffmpeg command line decoding the same recording and encoding it with the same
# codec settings (H.264 High, 8 Mbit/s, one key frame a second, three B-frames, veryfast,
# index at the front). Reports wall time, CPU time and peak memory of both, and the ratio.
# Target: the export within 1.5 times the floor's wall time, and a peak memory that does
# not grow with the recording's length (the 20 s run shows it).
#   bench/compare-export.sh [build folder]
set -euo pipefail
build=${1:-build/release}
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
ff="ffmpeg -nostdin -hide_banner -v error -y"

for seconds in 20 60; do
  # The recorder's format: HEVC in a QuickTime movie.
  $ff -f lavfi -i "testsrc2=s=1920x1080:r=30" -t "$seconds" -c:v libx265 -preset ultrafast \
      -x265-params log-level=error -tag:v hvc1 -pix_fmt yuv420p "$work/screen$seconds.mov"
done

measure() { # wall seconds, CPU seconds, peak kilobytes of the command
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > /dev/null 2>&1
  awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' "$work/time"
}

floor() {
  measure $ff -i "$work/screen$1.mov" -an -c:v libx264 -preset veryfast -profile:v high -b:v 8M \
    -g 30 -keyint_min 30 -bf 3 -x264-params scenecut=0 -pix_fmt yuv420p -movflags +faststart "$work/floor.mp4"
}

ours() {
  TAVREN_BENCH_SCREEN="$work/screen$1.mov" TAVREN_BENCH_SECONDS="$1" \
    measure "$build/bench/export_bench" --benchmark_filter=BM_ExportMP4
}

for seconds in 20 60; do
  read -r fw fc fm <<< "$(floor "$seconds")"
  read -r ow oc om <<< "$(ours "$seconds")"
  printf '%2ss  ffmpeg wall %6.2fs cpu %6.2fs peak %5d MB   export wall %6.2fs cpu %6.2fs peak %5d MB   wall ratio %.2f\n' \
    "$seconds" "$fw" "$fc" $((fm / 1024)) "$ow" "$oc" $((om / 1024)) "$(echo "$ow / $fw" | bc -l)"
done
