# The window picker called by its shortcut while a project is open: the editor has left the
# screen, so the window under the pointer is the one the user sees. Then a still from a
# display recording made while the recording panel was on screen: where the panel was, the
# recording shows the desktop's own colour.
aside_road() {
  local session
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/hooks" "$session/projects/Demo.tavren"
  cat >"$session/home/.config/tavren/preferences.json" <<JSON
{"version": 1, "values": {"recordingCountdown": {"type": "integer", "value": 1},
 "projectsPath": {"type": "string", "value": "$session/projects"}}}
JSON
  ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=640x360:rate=30 -t 2 -pix_fmt yuv420p -c:v libx264 \
    "$session/projects/Demo.tavren/screen.mov"
  xmessage -geometry 520x300+700+380 "A window under the editor" &
  local message=$!
  HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_TEST_HOOKS="$session/hooks" "$binary" \
    "$session/projects/Demo.tavren" >"$session/app.log" 2>&1 &
  APP_PID=$!
  local editor X Y WIDTH HEIGHT SCREEN WINDOW
  editor=$(find_window 'Tavren$')
  if [ -n "$editor" ]; then
    sleep 1
    xdotool windowactivate --sync "$editor"
    xdotool key super+alt+2
    find_window '^Tavren Window Selection$' >/dev/null
    sleep 0.6
    xdotool mousemove 900 500 mousemove 960 530
    sleep 0.6
    ffmpeg -nostdin -loglevel error -y -f x11grab -i "${DISPLAY}+0,0" -frames:v 1 "$out/window-picker-editor-aside.png" \
      && echo "screenshots: $out/window-picker-editor-aside.png"
    xdotool key Escape
    sleep 0.3
    # A display recording from the control bar's Display button, quit (and kept) after two seconds.
    local bar overlay
    bar=$(find_window '^Tavren Control Bar$')
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    xdotool mousemove $((X + 101)) $((Y + 33)) click 1
    overlay=$(find_window '^Tavren Display Overlay$')
    sleep 0.6
    eval "$(xdotool getwindowgeometry --shell "$overlay")"
    kill "$message" 2>/dev/null
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 + 73)) click 1
    find_window '^Tavren Recording Controls$' >/dev/null
    xdotool mousemove 1900 20
    sleep 2
    kill "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    local movie
    movie=$(find "$session/projects" -name screen.mov -newer "$session/projects/Demo.tavren/screen.mov" | head -1)
    [ -n "$movie" ] && ffmpeg -nostdin -loglevel error -y -sseof -0.5 -i "$movie" -frames:v 1 \
      "$out/recorded-desktop-behind-panel.png" && echo "screenshots: $out/recorded-desktop-behind-panel.png"
  else
    echo "screenshots: no editor for the picker beside it" >&2
    cat "$session/app.log" >&2
  fi
  kill "$APP_PID" "$message" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  rm -rf "$session"
}
aside_road
