#!/usr/bin/env bash
# A 20 s 1920x1080 display recording at 60 fps of a moving scene: ours against
# `ffmpeg -f x11grab` with libx265 and with libx264, both at the settings of the "Standard"
# recording quality (ultrafast, its bit rate as the average, a key frame every second, no
# B-frames). The three alternate for ROUNDS rounds (default 3); each run and the medians
# report frames written against expected (target: at least 99 %, 98 % on two cores), CPU
# seconds per recorded second and the load average as the run began, and the median CPU
# ratios (ours / ffmpeg; below 1 is cheaper). CORES=0,1 holds every process (recorders
# and scene) to those cores with taskset. Needs an X display (scripts/test-env.sh gives one).
#   [ROUNDS=3] [CORES=0,1] bench/compare-capture.sh [build folder]
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/screen_capture_bench"
rounds=${ROUNDS:-3}
pin=()
if [ -n "${CORES:-}" ]; then
  pin=(taskset -c "$CORES")
fi
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/export-bench-common.sh" # median, ratio
seconds=20
rate=60
expected=$((seconds * rate))
bitrate=$((1920 * 1080 * 4))

load() { cut -d' ' -f1 /proc/loadavg; }

# Prints "frames cpu-per-second" of one recording of ours, then where frames were lost: grab
# times passed while a grab ran late, grabs with no free image, frames the writer had no room for.
run_ours() {
  local json
  json=$(TAVREN_BENCH_OUTPUT="$work" "${pin[@]}" "$bench" --benchmark_filter=BM_RecordDisplay1080p60 \
    --benchmark_format=json 2>/dev/null)
  echo "$json" | python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print(b['frames_written'], b['cpu_s_per_recorded_s'], int(b['lost_grab_late']), int(b['lost_no_free_image']), int(b['lost_writer_busy']))"
}

# Prints "frames cpu-per-second wall" of one ffmpeg recording of the moving scene with the
# encoder arguments given. x11grab does not drop frames when the encoder falls behind: it
# grabs later instead, so its wall time tells whether it kept up.
run_ffmpeg() {
  "${pin[@]}" "$bench" --benchmark_filter=BM_MovingScene >/dev/null 2>&1 &
  local scene=$!
  sleep 2
  local start end cpu frames
  start=$(date +%s.%N)
  # CPU of the ffmpeg child, user and system, from its resource usage.
  cpu=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(usage.ru_utime + usage.ru_stime)' "${pin[@]}" ffmpeg -nostdin -hide_banner -v error -y \
    -f x11grab -framerate $rate -video_size 1920x1080 -i "$DISPLAY" -t $seconds "$@" \
    -pix_fmt yuv420p "$work/ffmpeg.mov")
  end=$(date +%s.%N)
  kill $scene 2>/dev/null || true
  wait $scene 2>/dev/null || true
  frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/ffmpeg.mov")
  echo "$frames $(echo "$cpu / $seconds" | bc -l) $(echo "$end - $start" | bc -l)"
}
x265=(-c:v libx265 -preset ultrafast -b:v $bitrate
  -x265-params log-level=error:keyint=$rate:min-keyint=$rate:scenecut=0:bframes=0 -tag:v hvc1)
x264=(-c:v libx264 -preset ultrafast -b:v $bitrate -g $rate -keyint_min $rate -bf 0 -x264-params scenecut=0)

line() { printf '%-9s frames %5.0f of %d (%5.1f %%)   CPU %.2f s per recorded s%s\n' "$1" "$2" $expected \
  "$(echo "100 * $2 / $expected" | bc -l)" "$3" "$4"; }

echo "${CORES:+held to cores $CORES; }load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
ours_frames=(); ours_cpu=(); x265_frames=(); x265_cpu=(); x264_frames=(); x264_cpu=()
for round in $(seq "$rounds"); do
  before=$(load)
  read -r frames cpu late noimage busy < <(run_ours)
  ours_frames+=("$frames"); ours_cpu+=("$cpu")
  line "ours $round" "$frames" "$cpu" "   load $before   lost: $late grab late, $noimage no free image, $busy writer busy"
  before=$(load)
  read -r frames cpu wall < <(run_ffmpeg "${x265[@]}")
  x265_frames+=("$frames"); x265_cpu+=("$cpu")
  line "x265 $round" "$frames" "$cpu" "$(printf '   load %s   took %.1f s for %d s of screen' "$before" "$wall" $seconds)"
  before=$(load)
  read -r frames cpu wall < <(run_ffmpeg "${x264[@]}")
  x264_frames+=("$frames"); x264_cpu+=("$cpu")
  line "x264 $round" "$frames" "$cpu" "$(printf '   load %s   took %.1f s for %d s of screen' "$before" "$wall" $seconds)"
done

echo "medians of $rounds rounds (load average now: $(cut -d' ' -f1-3 /proc/loadavg)):"
ours_median_cpu=$(echo "${ours_cpu[*]}" | median)
x265_median_cpu=$(echo "${x265_cpu[*]}" | median)
x264_median_cpu=$(echo "${x264_cpu[*]}" | median)
line ours "$(echo "${ours_frames[*]}" | median)" "$ours_median_cpu" ""
line x265 "$(echo "${x265_frames[*]}" | median)" "$x265_median_cpu" ""
line x264 "$(echo "${x264_frames[*]}" | median)" "$x264_median_cpu" ""
printf 'CPU ratio (ours / ffmpeg x11grab + libx265 ultrafast): %.2f\n' "$(ratio "$ours_median_cpu" "$x265_median_cpu")"
printf 'CPU ratio (ours / ffmpeg x11grab + libx264 ultrafast): %.2f\n' "$(ratio "$ours_median_cpu" "$x264_median_cpu")"
