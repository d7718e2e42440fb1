# The display overlay, the window picker over a window, the area selector with its default
# square and with a drawn area, and the veil around the area's recording. The Display,
# Window and Area buttons lie 101,33, 159,33 and 217,33 into the bar. The same road runs
# again without a compositor, where the overlay and the pickers show a still of the screen
# and the veil keeps every other pixel row; then the compositor comes back for the rest.
pickers_road() {
  local suffix="$1" session
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/hooks" "$session/projects"
  cat >"$session/home/.config/tavren/preferences.json" <<JSON
{"version": 1, "values": {"recordingCountdown": {"type": "integer", "value": 1},
 "projectsPath": {"type": "string", "value": "$session/projects"}}}
JSON
  xmessage -geometry 520x300+260+180 "A window to record" &
  local message=$!
  HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_TEST_HOOKS="$session/hooks" "$binary" \
    >"$session/app.log" 2>&1 &
  APP_PID=$!
  shot() {   # the whole screen
    ffmpeg -nostdin -loglevel error -y -f x11grab -i "${DISPLAY}+0,0" -frames:v 1 "$out/$1$suffix.png" \
      && echo "screenshots: $out/$1$suffix.png"
  }
  local bar X Y WIDTH HEIGHT SCREEN WINDOW
  bar=$(find_window '^Tavren Control Bar$')
  if [ -n "$bar" ]; then
    sleep 0.6
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    local barX=$X barY=$Y
    xdotool mousemove $((barX + 101)) $((barY + 33)) click 1
    find_window '^Tavren Display Overlay$' >/dev/null
    sleep 0.6
    shot display-overlay
    xdotool key Escape
    sleep 0.3
    xdotool mousemove $((barX + 159)) $((barY + 33)) click 1
    find_window '^Tavren Window Selection$' >/dev/null
    sleep 0.6
    xdotool mousemove 500 300 mousemove 520 330
    sleep 0.6
    shot window-picker
    xdotool key Escape
    sleep 0.3
    xdotool mousemove $((barX + 217)) $((barY + 33)) click 1
    find_window '^Tavren Area Selection$' >/dev/null
    sleep 0.6
    shot area-selector
    xdotool mousemove 300 200 mousedown 1 mousemove 500 350 mousemove 900 600 mouseup 1
    sleep 0.4
    shot area-selector-drawn
    xdotool key Escape
    sleep 0.3
    xdotool mousemove $((barX + 217)) $((barY + 33)) click 1
    find_window '^Tavren Area Selection$' >/dev/null
    sleep 0.6
    # From the width field through the other three to "Record".
    xdotool key Tab Tab Tab Tab space
    find_window '^Tavren Recording Controls$' >/dev/null
    sleep 1
    shot dimming-overlay
    xdotool key Escape
  else
    echo "screenshots: no control bar for the pickers" >&2
    cat "$session/app.log" >&2
  fi
  kill "$APP_PID" "$message" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  rm -rf "$session"
}
pickers_road ""
# Without the compositor.
if [ ${#helpers[@]} -gt 1 ]; then
  kill "${helpers[1]}" 2>/dev/null
  sleep 0.5
  pickers_road "-without-compositor"
  xcompmgr >/dev/null 2>&1 &
  helpers[1]=$!
  sleep 0.5
fi
