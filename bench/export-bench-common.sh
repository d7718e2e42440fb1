# Shared by the export comparisons (sourced): recorder-like movies, measuring a command,
# describing an output and medians. Expects $build and $work.
media=${TAVREN_BENCH_MEDIA:-/tmp/tavren-bench-media}
mkdir -p "$media"
ff="ffmpeg -nostdin -hide_banner -v error -y"

recording() { # size seconds: the path of a movie made as the recorder makes them, made once
  local path="$media/recorder-h264-$1-$2s.mov"
  if [[ ! -s $path ]]; then
    local ten="$media/recorder-h264-$1-10s.mov"
    if [[ ! -s $ten ]]; then
      # H.264 in a QuickTime movie with x264's settings for a live screen under the
      # "Standard" quality's rate, 60 fps, a key frame every second, no B-frames, with the
      # BT.709 matrix and tags the recorder writes (untagged, ffmpeg would read it as BT.601).
      $ff -f lavfi -i "testsrc2=s=$1:r=60,format=rgb24" -t 10 -vf scale=out_color_matrix=bt709:out_range=tv \
        -c:v libx264 -preset superfast -profile:v high -crf 20 -g 60 -bf 0 -pix_fmt yuv420p \
        -maxrate $((${1%x*} * ${1#*x} * 4)) -bufsize $((${1%x*} * ${1#*x} * 8)) \
        -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
        -x264-params scenecut=0:aq-mode=0:ipratio=2:subme=0:weightp=0 "$ten.part.mov"
      mv "$ten.part.mov" "$ten"
    fi
    # Longer ones repeat the first 10 s, key frames and all.
    if [[ $2 != 10 ]]; then
      $ff -stream_loop $(($2 / 10 - 1)) -i "$ten" -c copy "$path.part.mov"
      mv "$path.part.mov" "$path"
    fi
  fi
  echo "$path"
}

measure() { # wall seconds, CPU seconds, peak kilobytes of the command
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
  awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' "$work/time"
}

ours() { # recording output benchmark: one whole export in a process of its own
  TAVREN_BENCH_SCREEN="$1" TAVREN_BENCH_OUTPUT="$2" measure "$build/bench/export_bench" --benchmark_filter="^$3/"
}

describe() { # codec width height frames seconds of the first video stream
  local stream
  stream=$(ffprobe -v error -select_streams v:0 -count_frames \
    -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$1")
  echo "${stream//,/ } $(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")"
}

compare_outputs() { # ours theirs tolerance-seconds: empty when they agree, else what differs
  local oc ow oh on od fc fw fh fn fd problems=""
  read -r oc ow oh on od <<< "$(describe "$1")"
  read -r fc fw fh fn fd <<< "$(describe "$2")"
  [[ $oc == "$fc" ]] || problems+=" codec $oc/$fc"
  [[ ${ow}x$oh == "${fw}x$fh" ]] || problems+=" size ${ow}x$oh/${fw}x$fh"
  [[ $on == "$fn" ]] || problems+=" frames $on/$fn"
  awk -v a="$od" -v b="$fd" -v t="$3" 'BEGIN { exit !(a - b > t || b - a > t) }' && problems+=" length $od/$fd"
  echo "$problems"
}

median() { # of the numbers on standard input
  tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { echo "$1 / $2" | bc -l; }
