#!/usr/bin/env bash
# Runs a command with an X display (1920x1080x24) and a PulseAudio server with a null sink.
# What already runs and answers is used as it is; what this script starts it also stops.
#   scripts/test-env.sh ctest --test-dir build/test
set -uo pipefail

started_pids=()
cleanup() {
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  if [ -n "${started_pulse:-}" ]; then
    pulseaudio --kill 2>/dev/null
  fi
  if [ -n "${own_runtime_dir:-}" ]; then
    rm -rf "$own_runtime_dir"
  fi
}
trap cleanup EXIT

# --- X server ---------------------------------------------------------------
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  # The server picks a free display number itself and writes it once it listens: two
  # runs started together would otherwise both find the same number free.
  # The server resets when its last client leaves, which puts the pointer back in the
  # middle and drops what a test left on the root between test processes. (Without the
  # reset, `xdotool mousemove --sync` to where the pointer already is never ended.)
  display_file=$(mktemp /tmp/tavren-display-XXXXXX)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension COMPOSITE +extension RANDR \
    3>"$display_file" >/tmp/tavren-xvfb-$$.log 2>&1 &
  started_pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  display=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
  export DISPLAY="$display"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "test-env: Xvfb did not start" >&2
    cat /tmp/tavren-xvfb-$$.log >&2
    exit 1
  fi
fi

# --- PulseAudio -------------------------------------------------------------
if ! pactl info >/dev/null 2>&1; then
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    own_runtime_dir=$(mktemp -d /tmp/tavren-runtime-XXXXXX)
    chmod 700 "$own_runtime_dir"
    export XDG_RUNTIME_DIR="$own_runtime_dir"
  fi
  unset PULSE_SERVER
  pulseaudio -D -n --exit-idle-time=-1 --system=false --disallow-exit \
    --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=tavren_null_sink rate=48000 channels=2" \
    --load="module-always-sink" >/tmp/tavren-pulse-$$.log 2>&1
  started_pulse=1
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "test-env: PulseAudio did not start" >&2
    cat /tmp/tavren-pulse-$$.log >&2
    exit 1
  fi
  pactl set-default-sink tavren_null_sink >/dev/null 2>&1
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
fi

"$@"
exit $?
