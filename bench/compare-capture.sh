#!/usr/bin/env bash
# A 20 s 1920x1080 display recording at 60 fps of a moving scene: ours against
# `ffmpeg -f x11grab` with libx265 at the same settings (ultrafast, the bit rate and key-frame
# interval of the "Standard" recording quality). The two alternate for ROUNDS rounds (default 3);
# each run and the medians report frames written against expected (target: at least 98 %)
# and CPU seconds per recorded second, and the median CPU ratio (ours / ffmpeg; below 1 is
# cheaper). Needs an X display (scripts/test-env.sh gives one).
#   [ROUNDS=3] bench/compare-capture.sh [build folder]
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/screen_capture_bench"
rounds=${ROUNDS:-3}
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/export-bench-common.sh" # median, ratio
seconds=20
rate=60
expected=$((seconds * rate))

# Prints "frames cpu-per-second" of one recording of ours.
run_ours() {
  local json
  json=$(TAVREN_BENCH_OUTPUT="$work" "$bench" --benchmark_filter=BM_RecordDisplay1080p60 --benchmark_format=json 2>/dev/null)
  echo "$json" | python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print(b['frames_written'], b['cpu_s_per_recorded_s'])"
}

# Prints "frames cpu-per-second wall" of one ffmpeg recording of the moving scene. x11grab
# does not drop frames when the encoder falls behind: it grabs later instead, so its wall
# time tells whether it kept up.
run_ffmpeg() {
  "$bench" --benchmark_filter=BM_MovingScene >/dev/null 2>&1 &
  local scene=$!
  sleep 2
  local start end cpu frames
  start=$(date +%s.%N)
  # CPU of the ffmpeg child, user and system, from its resource usage.
  cpu=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(usage.ru_utime + usage.ru_stime)' ffmpeg -nostdin -hide_banner -v error -y \
    -f x11grab -framerate $rate -video_size 1920x1080 -i "$DISPLAY" -t $seconds \
    -c:v libx265 -preset ultrafast -b:v $((1920 * 1080 * 4)) \
    -x265-params log-level=error:keyint=$rate:min-keyint=$rate:scenecut=0:bframes=0 \
    -tag:v hvc1 -pix_fmt yuv420p "$work/ffmpeg.mov")
  end=$(date +%s.%N)
  kill $scene 2>/dev/null || true
  wait $scene 2>/dev/null || true
  frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/ffmpeg.mov")
  echo "$frames $(echo "$cpu / $seconds" | bc -l) $(echo "$end - $start" | bc -l)"
}

line() { printf '%-8s frames %5.0f of %d (%5.1f %%)   CPU %.2f s per recorded s%s\n' "$1" "$2" $expected \
  "$(echo "100 * $2 / $expected" | bc -l)" "$3" "$4"; }

ours_frames=(); ours_cpu=(); ffmpeg_frames=(); ffmpeg_cpu=()
for round in $(seq "$rounds"); do
  read -r frames cpu < <(run_ours)
  ours_frames+=("$frames"); ours_cpu+=("$cpu")
  line "ours $round" "$frames" "$cpu" ""
  read -r frames cpu wall < <(run_ffmpeg)
  ffmpeg_frames+=("$frames"); ffmpeg_cpu+=("$cpu")
  line "ffmpeg $round" "$frames" "$cpu" "$(printf '   took %.1f s for %d s of screen' "$wall" $seconds)"
done

echo "medians of $rounds rounds:"
ours_median_cpu=$(echo "${ours_cpu[*]}" | median)
ffmpeg_median_cpu=$(echo "${ffmpeg_cpu[*]}" | median)
line ours "$(echo "${ours_frames[*]}" | median)" "$ours_median_cpu" ""
line ffmpeg "$(echo "${ffmpeg_frames[*]}" | median)" "$ffmpeg_median_cpu" ""
printf 'CPU ratio (ours / ffmpeg): %.2f\n' "$(ratio "$ours_median_cpu" "$ffmpeg_median_cpu")"
