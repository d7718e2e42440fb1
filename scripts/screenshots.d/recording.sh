# The recording windows along one recording started from the display overlay (pictured
# with the pickers): the countdown, the recording panel and its restart question.
# Positions are the layouts' (the Display button 101,33 into the bar; the start button just
# below the overlay's middle; the panel's stop and restart buttons from its right and left ends).
recording_road() {
  local session
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/hooks" "$session/projects"
  cat >"$session/home/.config/tavren/preferences.json" <<JSON
{"version": 1, "values": {"recordingCountdown": {"type": "integer", "value": 5},
 "projectsPath": {"type": "string", "value": "$session/projects"}}}
JSON
  HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_TEST_HOOKS="$session/hooks" "$binary" \
    >"$session/app.log" 2>&1 &
  APP_PID=$!
  local bar overlay countdown panel question X Y WIDTH HEIGHT SCREEN WINDOW
  bar=$(find_window '^Tavren Control Bar$')
  if [ -n "$bar" ]; then
    sleep 0.6
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    xdotool mousemove $((X + 101)) $((Y + 33)) click 1
    overlay=$(find_window '^Tavren Display Overlay$')
    sleep 0.6
    eval "$(xdotool getwindowgeometry --shell "$overlay")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 + 73)) click 1
    # Five seconds of countdown leave room for a grab on a busy machine; a picture taken as
    # the countdown went would show something else, and is not kept.
    countdown=$(find_window '^Tavren Countdown$')
    if [ -n "$countdown" ] && wait_shown "$countdown" && grab countdown "$countdown" \
      && ! xwininfo -id "$countdown" 2>/dev/null | grep -q "IsViewable"; then
      echo "screenshots: the countdown went during its picture" >&2
      rm -f "$out/countdown.png"
    fi
    panel=$(find_window '^Tavren Recording Controls$')
    [ -n "$panel" ] && wait_shown "$panel" && grab recording-panel "$panel"
    eval "$(xdotool getwindowgeometry --shell "$panel")"
    xdotool mousemove $((X + WIDTH / 2 + 86)) $((Y + HEIGHT / 2)) click 1
    question=$(find_window '^Restart Recording\?$')
    [ -n "$question" ] && sleep 0.3 && grab restart-question "$question"
    xdotool key Escape
    xdotool mousemove $((X + WIDTH / 2 - 123)) $((Y + HEIGHT / 2)) click 1
    sleep 2
  else
    echo "screenshots: no control bar for the recording windows" >&2
    cat "$session/app.log" >&2
  fi
  end_session
}
recording_road
