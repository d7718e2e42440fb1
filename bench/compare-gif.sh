#!/usr/bin/env bash
# GIF export at 854x480, 15 fps. (1) Our streaming writer against the ffmpeg command line
# with palettegen/paletteuse on the same 10 s of frames: once with one palette for the whole
# clip (ffmpeg's usual two-pass form, which holds every frame until the palette is known)
# and once with a palette per frame, as ours; size and time as ratios (ours / ffmpeg; below
# 1 is smaller or faster). (2) Peak memory of a 60 s GIF against a 10 s one, each written in
# a process of its own (target: the 60 s one within 20 % of the 10 s one).
#   bench/compare-gif.sh [build folder]
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/gif_export_bench"
work=$(mktemp -d /tmp/tavren-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
ff="ffmpeg -nostdin -hide_banner -v error -y"
frames=150

$ff -f lavfi -i testsrc2=s=854x480:r=15 -frames:v $frames -pix_fmt bgra -f rawvideo "$work/frames.bgra"

median_seconds() { # median wall time of three runs of the command
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N); "$@"; end=$(date +%s.%N)
    echo "$end - $start" | bc -l
  done | sort -n | sed -n 2p
}
input=(-f rawvideo -pix_fmt bgra -s 854x480 -r 15 -i "$work/frames.bgra")
global_s=$(median_seconds $ff "${input[@]}" \
  -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse" "$work/global.gif")
single_s=$(median_seconds $ff "${input[@]}" \
  -filter_complex "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1" "$work/single.gif")

ours=$(TAVREN_BENCH_GIF_FRAMES="$work/frames.bgra" TAVREN_BENCH_OUTPUT="$work" \
  "$bench" --benchmark_filter=BM_GifFromFrames --benchmark_format=json 2>/dev/null)
value() { echo "$ours" | python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print($1)"; }
ours_s=$(value "b['real_time'] / 1000")
ours_bytes=$(value "int(b['bytes'])")

report() { # name seconds bytes
  printf '%-28s %6.2f s  %7.1f fps  %9d bytes   time ratio %.2f  size ratio %.2f\n' "$1" "$2" \
    "$(echo "$frames / $2" | bc -l)" "$3" "$(echo "$ours_s / $2" | bc -l)" "$(echo "$ours_bytes / $3" | bc -l)"
}
echo "150 frames of testsrc2, 854x480 (ratios: ours / that row)"
report "ours (palette per frame)" "$ours_s" "$ours_bytes"
report "ffmpeg one palette" "$global_s" "$(stat -c %s "$work/global.gif")"
report "ffmpeg palette per frame" "$single_s" "$(stat -c %s "$work/single.gif")"

peak_kb() { # seconds of GIF; peak resident memory of a process that writes it
  TAVREN_BENCH_OUTPUT="$work" /usr/bin/time -f %M "$bench" --benchmark_filter="BM_GifStreamed/$1\$" \
    2>&1 >/dev/null | tail -1
}
short=$(peak_kb 10)
long=$(peak_kb 60)
printf 'peak memory: 10 s GIF %d KB, 60 s GIF %d KB, ratio %.2f\n' "$short" "$long" "$(echo "$long / $short" | bc -l)"
