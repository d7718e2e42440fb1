#!/usr/bin/env bash
# Encode and decode throughput at 1920x1080 of the media layer against the ffmpeg command
# line on the same input with the same codec settings, as a ratio (ours / ffmpeg; 1.0 is
# equal, above 1 is faster). Target: at least 0.9 for each.
#   bench/compare-media.sh [build folder]
set -euo pipefail
build=${1:-build/release}
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
ff="ffmpeg -nostdin -hide_banner -v error -y"

$ff -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v 60 -pix_fmt bgra -f rawvideo "$work/frames.bgra"
# The recorder's x264 settings for a live screen at 1080p30 under a ceiling of 8 Mbit/s.
recorder=(-c:v libx264 -preset superfast -profile:v high -crf 20 -maxrate 8M -bufsize 16M -g 30 -keyint_min 30 -bf 0
  -x264-params scenecut=0:aq-mode=0:ipratio=2:subme=0:weightp=0)
$ff -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v 300 "${recorder[@]}" -pix_fmt yuv420p "$work/movie.mov"

median_fps() { # frames, then the command; median of three runs
  local frames=$1; shift
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N); "$@"; end=$(date +%s.%N)
    echo "$frames / ($end - $start)" | bc -l
  done | sort -n | sed -n 2p
}

ffmpeg_h264=$(median_fps 180 $ff -f rawvideo -pix_fmt bgra -s 1920x1080 -r 30 -stream_loop 2 -i "$work/frames.bgra" \
  -c:v libx264 -preset veryfast -profile:v high -b:v 8M -g 30 -keyint_min 30 -x264-params scenecut=0 \
  -pix_fmt yuv420p -movflags +faststart "$work/ffmpeg.mp4")
ffmpeg_recording=$(median_fps 180 $ff -f rawvideo -pix_fmt bgra -s 1920x1080 -r 30 -stream_loop 2 -i "$work/frames.bgra" \
  "${recorder[@]}" -pix_fmt yuv420p "$work/ffmpeg.mov")
ffmpeg_decode=$(median_fps 300 $ff -i "$work/movie.mov" -f rawvideo -pix_fmt bgra /dev/null)

ours=$(TAVREN_BENCH_FRAMES="$work/frames.bgra" TAVREN_BENCH_MOVIE="$work/movie.mov" \
  "$build/bench/media_throughput_bench" --benchmark_format=json 2>/dev/null)
rate() { echo "$ours" | python3 -c "import json,sys; print(next(b['items_per_second'] for b in json.load(sys.stdin)['benchmarks'] if b['name'].startswith('$1')))"; }

report() { printf '%-24s ours %7.1f fps   ffmpeg %7.1f fps   ratio %.2f\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"; }
report "encode H.264 1080p" "$(rate BM_EncodeH264)" "$ffmpeg_h264"
report "encode recording 1080p" "$(rate BM_EncodeRecording)" "$ffmpeg_recording"
report "decode recording 1080p" "$(rate BM_DecodeRecording)" "$ffmpeg_decode"
