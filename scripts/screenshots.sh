#!/usr/bin/env bash
# Writes a PNG of every window and face of the built application into build/screenshots/,
# on a private X display with a window manager and a compositor, so that the look can be
# reviewed. Each window's pictures are described by a fragment in scripts/screenshots.d/
# (one file per part of the application; add yours beside the others), which calls
#
#   shoot NAME WINDOW_TITLE_REGEX [SETUP_FUNCTION] [-- APP_ARGUMENTS...]
#
# for each picture: the application starts with a fresh home and test hooks folder
# ($HOOKS), SETUP_FUNCTION (if given) runs first to write answers.json, permissions.json
# or preferences into it ($HOOKS, $HOME_DIR), and once the window titled as given is on
# screen, its area is written to build/screenshots/NAME.png. A fragment may also define
# its own steps and call `find_window TITLE_REGEX` and `grab NAME WINDOW_ID` itself while
# the app runs ($APP_PID).
# SHOOT_SETTLE (seconds, default 0.6) is how long a window may settle before its picture.
#
#   bash scripts/screenshots.sh [path/to/tavren]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/test/src/app/tavren}"
out="$root/build/screenshots"
mkdir -p "$out"

if [ -z "${TAVREN_SCREENSHOTS_INSIDE:-}" ]; then
  export TAVREN_SCREENSHOTS_INSIDE=1
  exec env -u DISPLAY -u PULSE_SERVER XDG_RUNTIME_DIR="$(mktemp -d)" bash "$root/scripts/test-env.sh" bash "$0" "$binary"
fi

# The desktop: a window manager and a compositor for the pictures' stacking and translucency.
helpers=()
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox --sm-disable --config-file "$root/tests/support/openbox-rc.xml" >/dev/null 2>&1 &
  helpers+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  xcompmgr >/dev/null 2>&1 &
  helpers+=($!)
fi
# A backdrop to judge translucency against.
xsetroot -solid "#5b6b86" 2>/dev/null
trap 'for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done' EXIT

APP_PID=""
# The first visible window of the running app whose title matches: --all, because xdotool
# otherwise takes a window that matches either the pid or the title.
# The search is made again until it finds one: xdotool gives up on a search that meets a
# window closing under it (a menu, say), and --sync would then wait no further.
find_window() {   # find_window TITLE_REGEX
  local _ id
  for _ in $(seq 1 600); do
    id=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the window is on screen at full strength: viewable, and at the largest
# opacity or none (the floating panels fade in). Fails when it does not come to that.
wait_shown() {   # wait_shown WINDOW_ID
  local _ opacity
  for _ in $(seq 1 600); do
    if xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; then
      opacity=$(xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null)
      case "$opacity" in *"not found"* | *" 4294967295") return 0 ;; esac
    fi
    sleep 0.05
  done
  echo "screenshots: window $1 did not come fully on screen" >&2
  return 1
}

# Waits until no window of the running app matches the title any longer: twice running,
# as a search that met a closing window says nothing.
wait_gone() {   # wait_gone TITLE_REGEX
  local _ empty=0
  for _ in $(seq 1 600); do
    if [ -z "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null)" ]; then
      empty=$((empty + 1))
      [ "$empty" -ge 2 ] && return 0
    else
      empty=0
    fi
    sleep 0.05
  done
  echo "screenshots: \"$1\" stayed on screen" >&2
  return 1
}

# The id of the running app's open menu, once one is on screen: the one window of the app
# that the window manager does not manage (tooltips aside, which the menus here do not have).
find_menu() {
  local _ id
  for _ in $(seq 1 600); do
    for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
      if xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes"; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.05
  done
  echo "screenshots: no menu came up" >&2
  return 1
}

# Waits until the app has written `line` to its log.
wait_logged() {   # wait_logged LOG_FILE LINE
  local _
  for _ in $(seq 1 600); do
    grep -qF "$2" "$1" && return 0
    sleep 0.05
  done
  echo "screenshots: \"$2\" never came in $1" >&2
  return 1
}

grab() {   # grab NAME WINDOW_ID
  local name="$1" id="$2" info x y w h
  info=$(xwininfo -id "$id") || return 1
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  # A margin around floating windows shows their edges against the backdrop.
  local m=24
  x=$((x - m < 0 ? 0 : x - m)); y=$((y - m < 0 ? 0 : y - m)); w=$((w + 2 * m)); h=$((h + 2 * m))
  # A tall window's margin may not reach past the screen's edge.
  local root_w root_h
  root_w=$(xwininfo -root | awk '/Width:/ {print $2}'); root_h=$(xwininfo -root | awk '/Height:/ {print $2}')
  w=$((x + w > root_w ? root_w - x : w)); h=$((y + h > root_h ? root_h - y : h))
  ffmpeg -nostdin -loglevel error -y -f x11grab -video_size "${w}x${h}" -i "${DISPLAY}+${x},${y}" \
    -frames:v 1 "$out/$name.png" && echo "screenshots: $out/$name.png"
}

# Ends the app of the running session and removes the session's folder.
end_session() {
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  rm -rf "$session"
}

shoot() {   # shoot NAME TITLE_REGEX [SETUP] [-- ARGS...]
  local name="$1" title="$2" setup=""
  shift 2
  if [ $# -gt 0 ] && [ "$1" != "--" ]; then setup="$1"; shift; fi
  [ $# -gt 0 ] && [ "$1" = "--" ] && shift
  local session
  session=$(mktemp -d)
  HOME_DIR="$session/home"; HOOKS="$session/hooks"
  mkdir -p "$HOME_DIR/.config/tavren" "$HOOKS"
  [ -n "$setup" ] && "$setup"
  HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" TAVREN_TEST_HOOKS="$HOOKS" "$binary" "$@" \
    >"$session/app.log" 2>&1 &
  APP_PID=$!
  local id
  id=$(find_window "$title")
  if [ -n "$id" ]; then
    sleep "${SHOOT_SETTLE:-0.6}"   # the 0.2 s fade and the first paint (a fragment may wait longer)
    grab "$name" "$id"
  else
    echo "screenshots: no window \"$title\" for $name" >&2
    cat "$session/app.log" >&2
  fi
  end_session
}

for fragment in "$root"/scripts/screenshots.d/*.sh; do
  [ -e "$fragment" ] || continue
  # shellcheck source=/dev/null
  source "$fragment"
done
