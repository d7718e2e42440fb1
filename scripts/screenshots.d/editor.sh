# The editor window: a generated project with its preview, sidebar, playback bar and
# timeline, and the error face of a project whose screen recording cannot be read.
editor_projects=$(mktemp -d)
mkdir -p "$editor_projects/Demo.tavren" "$editor_projects/Broken.tavren"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 4 -pix_fmt yuv420p \
  -c:v libx264 "$editor_projects/Demo.tavren/screen.mov"
echo "not a movie" >"$editor_projects/Broken.tavren/screen.mov"
# The editor's title names the project: "Demo — Tavren".
SHOOT_SETTLE=4 shoot editor '^(.* )?Tavren$' -- "$editor_projects/Demo.tavren"
SHOOT_SETTLE=3 shoot editor-error '^(.* )?Tavren$' -- "$editor_projects/Broken.tavren"

# Faces reached by hand: the slice panel with every speed shown, the cursor panel scrolled
# down beside its scroll bar, the open panel in the projects folder, the project a
# double-click there opens (the editor titled "Other — Tavren") and that project's camera
# panel, whose size reads where its slider's handle stands. Positions are the window's:
# the slice lies 98 points above the window's bottom, the cursor and camera icons 359
# points left of its right edge, 140 and 184 down.
editor_faces() {
  local session editor info x y w h
  session=$(mktemp -d)
  mkdir -p "$session/home/.config/tavren" "$session/home/Documents/Tavren Projects/Other.tavren"
  cp "$editor_projects/Demo.tavren/screen.mov" "$session/home/Documents/Tavren Projects/Other.tavren/"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=30 -t 4 -pix_fmt yuv420p \
    -c:v libx264 "$session/home/Documents/Tavren Projects/Other.tavren/camera.mov"
  HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" TAVREN_DEBUG=1 "$binary" \
    "$editor_projects/Demo.tavren" >"$session/app.log" 2>&1 &
  APP_PID=$!
  for _ in $(seq 1 300); do grep -q "Project loaded successfully" "$session/app.log" && break; sleep 0.1; done
  sleep 1
  editor=$(find_window '^(.* )?Tavren$')
  if [ -n "$editor" ]; then
    info=$(xwininfo -id "$editor")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info"); y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info"); h=$(awk '/Height:/ {print $2}' <<<"$info")
    xdotool mousemove $((x + w / 2)) $((y + h - 98)) click 1
    sleep 1
    grab editor-slice-speeds "$editor"
    xdotool mousemove $((x + w - 359)) $((y + 140)) click 1
    sleep 0.5
    xdotool mousemove $((x + w - 150)) $((y + h / 2)) click --repeat 10 5
    sleep 0.8
    grab editor-cursor-panel "$editor"
    xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+o
    sleep 2
    panel=$(xdotool getactivewindow)
    grab open-panel "$panel"
    # A double-click on the project (the first entry of the list) opens it in the editor.
    info=$(xwininfo -id "$panel")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info"); y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    xdotool mousemove $((x + 180)) $((y + 70)) click --repeat 2 --delay 120 1
    sleep 3
    grab editor-opened-by-double-click "$editor"
    info=$(xwininfo -id "$editor")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info"); y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    xdotool mousemove $((x + w - 359)) $((y + 184)) click 1
    sleep 1
    grab editor-camera-panel "$editor"
  else
    echo "screenshots: no editor window for its faces" >&2
    cat "$session/app.log" >&2
  fi
  end_session
}
editor_faces
rm -rf "$editor_projects"
