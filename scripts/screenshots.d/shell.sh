# The shell's windows: the control bar's panel and the permissions window.
without_screen_recording() {
  echo '{"screen": false, "microphone": true, "camera": false, "accessibility": true}' >"$HOOKS/permissions.json"
}
with_screen_recording() {
  echo '{"screen": true, "microphone": true, "camera": true, "accessibility": false}' >"$HOOKS/permissions.json"
}
shoot control-bar '^Tavren Control Bar$'
shoot permissions '^Tavren - Permissions$' without_screen_recording
# The tray icon on a light and on a dark tray, with its menu open on the light one (Stop
# Recording stands disabled while nothing records). The tray is trayer's, along the top
# right of the screen.
tray_shots() {
  local tint look session tray icon tray_pid
  for look in light dark; do
    [ "$look" = light ] && tint=0xf2f2f2 || tint=0x262626
    trayer --edge top --align right --widthtype pixel --width 120 --height 32 --transparent true --alpha 0 \
      --tint "$tint" >/dev/null 2>&1 &
    tray_pid=$!
    session=$(mktemp -d)
    mkdir -p "$session/home/.config/tavren" "$session/hooks"
    HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_TEST_HOOKS="$session/hooks" "$binary" \
      >"$session/app.log" 2>&1 &
    APP_PID=$!
    # The icon's window is the tray's child and carries no process id: the window of our
    # class named just "Tavren".
    find_window '^Tavren Control Bar$' >/dev/null
    icon=""
    for candidate in $(xdotool search --onlyvisible --class Tavren 2>/dev/null); do
      [ "$(xdotool getwindowname "$candidate")" = Tavren ] && icon=$candidate && break
    done
    tray=$(timeout 10 xdotool search --sync --onlyvisible --class trayer 2>/dev/null | head -1)
    if [ -n "$icon" ] && [ -n "$tray" ]; then
      sleep 1
      grab "tray-$look" "$tray"
      if [ "$look" = light ]; then
        eval "$(xdotool getwindowgeometry --shell "$icon")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
        sleep 0.8
        ffmpeg -nostdin -loglevel error -y -f x11grab -video_size 420x330 -i "${DISPLAY}+1500,0" -frames:v 1 \
          "$out/tray-menu.png" && echo "screenshots: $out/tray-menu.png"
        xdotool key Escape
      fi
    else
      echo "screenshots: no tray icon on the $look tray" >&2
      cat "$session/app.log" >&2
    fi
    kill "$APP_PID" "$tray_pid" 2>/dev/null
    wait "$APP_PID" "$tray_pid" 2>/dev/null
    rm -rf "$session"
  done
}
tray_shots
# The application menu's honest answers, from the editor's menu bar: the notice of "Check
# for updates..." and the What's New window with the notes that ship with the application.
# Run without test hooks, so that the notice is really shown. The menu's title stands at
# the left end of the menu bar; its items are reached with the Down key once the menu is
# open (the keys then reach it in order).
menu_answers() {
  local session editor notice whatsnew X Y
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/Demo.tavren"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 2 -pix_fmt yuv420p \
    -c:v libx264 "$session/Demo.tavren/screen.mov"
  HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_DEBUG=1 "$binary" "$session/Demo.tavren" \
    >"$session/app.log" 2>&1 &
  APP_PID=$!
  editor=$(find_window 'Tavren$')
  if [ -n "$editor" ] && wait_logged "$session/app.log" "Project loaded successfully"; then
    choose() {   # choose DOWNS: the item that many Down presses into the application menu
      local info downs=()
      info=$(xwininfo -id "$editor")
      X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
      Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
      xdotool windowactivate --sync "$editor" mousemove $((X + 20)) $((Y + 10)) click 1
      find_menu >/dev/null || return 1
      for _ in $(seq 1 "$1"); do downs+=(Down); done
      xdotool key "${downs[@]}" Return
    }
    choose 2
    notice=$(find_window '^Updates Come with Your System$')
    [ -n "$notice" ] && wait_shown "$notice" && grab updates-notice "$notice"
    xdotool windowactivate --sync "$notice" key Return
    wait_gone '^Updates Come with Your System$'
    choose 3
    whatsnew=$(find_window "^What's New in Tavren$")
    [ -n "$whatsnew" ] && wait_shown "$whatsnew" && grab whats-new "$whatsnew"
  else
    echo "screenshots: no editor for the application menu" >&2
    cat "$session/app.log" >&2
  fi
  end_session
}
menu_answers
