#!/usr/bin/env bash
# A 20 s 1920x1080 display recording at 60 fps of a moving scene: ours against
# `ffmpeg -f x11grab` with libx265 at the same settings (ultrafast, the bit rate and key-frame
# interval of the "Standard" recording quality). Reports frames written against expected
# (target: at least 98 %) and CPU seconds per recorded second, and the CPU ratio
# (ours / ffmpeg; below 1 is cheaper). Needs an X display (scripts/test-env.sh gives one).
#   bench/compare-capture.sh [build folder]
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/screen_capture_bench"
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
seconds=20
rate=60
expected=$((seconds * rate))

ours=$(TAVREN_BENCH_OUTPUT="$work" "$bench" --benchmark_filter=BM_RecordDisplay1080p60 --benchmark_format=json 2>/dev/null)
counter() { echo "$ours" | python3 -c "import json,sys; print(json.load(sys.stdin)['benchmarks'][0]['$1'])"; }
ours_frames=$(counter frames_written)
ours_cpu=$(counter cpu_s_per_recorded_s)

"$bench" --benchmark_filter=BM_MovingScene >/dev/null 2>&1 &
scene=$!
sleep 2
# CPU of the ffmpeg child, user and system, from its resource usage. x11grab does not drop
# frames when the encoder falls behind: it grabs later instead, so its wall time tells
# whether it kept up.
wall_start=$(date +%s.%N)
ffmpeg_cpu_total=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(usage.ru_utime + usage.ru_stime)' ffmpeg -nostdin -hide_banner -v error -y \
  -f x11grab -framerate $rate -video_size 1920x1080 -i "$DISPLAY" -t $seconds \
  -c:v libx265 -preset ultrafast -b:v $((1920 * 1080 * 4)) \
  -x265-params log-level=error:keyint=$rate:min-keyint=$rate:scenecut=0:bframes=0 \
  -tag:v hvc1 -pix_fmt yuv420p "$work/ffmpeg.mov")
wall_end=$(date +%s.%N)
kill $scene 2>/dev/null || true
wait $scene 2>/dev/null || true
ffmpeg_frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/ffmpeg.mov")
ffmpeg_cpu=$(echo "$ffmpeg_cpu_total / $seconds" | bc -l)

printf '%-8s frames %5.0f of %d (%5.1f %%)   CPU %.2f s per recorded s\n' ours "$ours_frames" $expected \
  "$(echo "100 * $ours_frames / $expected" | bc -l)" "$ours_cpu"
printf '%-8s frames %5.0f of %d (%5.1f %%)   CPU %.2f s per recorded s\n' ffmpeg "$ffmpeg_frames" $expected \
  "$(echo "100 * $ffmpeg_frames / $expected" | bc -l)" "$ffmpeg_cpu"
printf 'ffmpeg took %.1f s for %d s of screen\n' "$(echo "$wall_end - $wall_start" | bc -l)" $seconds
printf 'CPU ratio (ours / ffmpeg): %.2f\n' "$(echo "$ours_cpu / $ffmpeg_cpu" | bc -l)"
