# The settings window: each of its four pages, the Shortcuts page while it waits for a new
# combination, and the notice shown when the desktop has no settings application to open.
# The window opens with Ctrl+, on the control bar; the tab buttons stand 84 apart from
# 184,37 in the window, the first key box's middle is 515,129, and the Camera row's "Open
# Settings" on the Permissions page is at 523,279.

# Where a window's inside lies on the screen (xdotool's geometry counts the frame in): X, Y.
client_origin() {
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
}

# Starts the application in a fresh $session, with the test hooks of PERMISSIONS_JSON when
# given (the permission probes' answers; no dialog is then really shown), and opens its
# settings window: $window, empty when none came. The caller ends with end_session.
open_settings() {   # open_settings [PERMISSIONS_JSON]
  local bar
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/hooks"
  local hooks=()
  if [ -n "${1:-}" ]; then
    echo "$1" >"$session/hooks/permissions.json"
    hooks=("TAVREN_TEST_HOOKS=$session/hooks")
  fi
  env HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" "${hooks[@]}" "$binary" \
    >"$session/app.log" 2>&1 &
  APP_PID=$!
  window=""
  bar=$(find_window '^Tavren Control Bar$')
  if [ -n "$bar" ]; then
    sleep 0.6
    xdotool windowactivate --sync "$bar" key --clearmodifiers ctrl+comma
    window=$(find_window '^Tavren Settings$')
  fi
  if [ -n "$window" ]; then
    sleep 0.6
  else
    echo "screenshots: no settings window" >&2
    cat "$session/app.log" >&2
  fi
}

settings_pages() {
  local tab name
  open_settings '{"screen": true, "microphone": true, "camera": false, "accessibility": false}'
  if [ -n "$window" ]; then
    tab=0
    for name in general recording shortcuts permissions; do
      client_origin "$window"
      xdotool mousemove $((X + 184 + tab * 84)) $((Y + 37)) click 1 mousemove $((X + 600)) $((Y + 5))
      sleep 0.8
      grab "settings-$name" "$window"
      tab=$((tab + 1))
    done
    client_origin "$window"
    xdotool mousemove $((X + 184 + 2 * 84)) $((Y + 37)) click 1
    sleep 0.5
    xdotool mousemove $((X + 515)) $((Y + 129)) click 1
    sleep 0.5
    grab settings-shortcut-recording "$window"
  fi
  end_session
}
settings_pages

# "Open Settings" on the Camera row (no camera here), without test hooks so that the notice
# is really shown.
no_settings_notice() {
  local notice=""
  open_settings
  if [ -n "$window" ]; then
    client_origin "$window"
    xdotool mousemove $((X + 184 + 3 * 84)) $((Y + 37)) click 1
    sleep 0.8
    xdotool mousemove $((X + 523)) $((Y + 279)) click 1
    notice=$(find_window '^No Settings Application$')
    if [ -n "$notice" ]; then
      sleep 0.5
      grab no-settings-application "$notice"
    else
      echo "screenshots: no \"No Settings Application\" notice" >&2
      cat "$session/app.log" >&2
    fi
  fi
  end_session
}
no_settings_notice
