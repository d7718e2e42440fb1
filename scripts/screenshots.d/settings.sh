# The settings window: each of its four pages, and the Shortcuts page while it waits for a
# new combination. The window opens with Ctrl+, on the control bar; the tab buttons stand
# 84 apart from 184,37 in the window, the first key box's middle is 515,129.
settings_pages() {
  local session
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/hooks"
  echo '{"screen": true, "microphone": true, "camera": false, "accessibility": false}' >"$session/hooks/permissions.json"
  HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_TEST_HOOKS="$session/hooks" "$binary" \
    >"$session/app.log" 2>&1 &
  APP_PID=$!
  # Where the window's inside lies on the screen (xdotool's geometry counts the frame in).
  client_origin() {
    local info
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  }
  local bar window X Y tab name
  bar=$(find_window '^Tavren Control Bar$')
  if [ -n "$bar" ]; then
    sleep 0.6
    xdotool windowactivate --sync "$bar" key --clearmodifiers ctrl+comma
    window=$(find_window '^Tavren Settings$')
  fi
  if [ -n "$window" ]; then
    sleep 0.6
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
  else
    echo "screenshots: no settings window" >&2
    cat "$session/app.log" >&2
  fi
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  rm -rf "$session"
}
settings_pages
