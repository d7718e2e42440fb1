# The editor toolbar and every face of the export sheet: the MP4 and GIF forms (the GIF
# form of a long project with its warning), the progress face of a long export, and the
# completion and failure faces of short ones. Ctrl+E opens the sheet as a person would.
export_projects=$(mktemp -d)
mkdir -p "$export_projects/Short.tavren" "$export_projects/Long.tavren" "$export_projects/out"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 2 -pix_fmt yuv420p \
  -c:v libx264 "$export_projects/Short.tavren/screen.mov"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30 -t 90 -pix_fmt yuv420p \
  -c:v libx264 "$export_projects/Long.tavren/screen.mov"

export_preferences() {   # export_preferences FORMAT
  cat >"$HOME_DIR/.config/tavren/preferences.json" <<EOF
{"version": 1, "values": {"exportFormat": {"type": "string", "value": "$1"}}}
EOF
}
export_answers() {   # export_answers PATH
  printf '{"savePanel": ["%s"]}\n' "$1" >"$HOOKS/answers.json"
}
mp4_form() { export_preferences MP4; }
gif_form() { export_preferences GIF; }
into_folder() { export_preferences MP4; export_answers "$export_projects/out/Short.mp4"; }
into_nowhere() { export_preferences MP4; export_answers "/proc/tavren-nowhere/Short.mp4"; }

# The sheet of the running app: Ctrl+E on its editor window, then FACE_KEYS, then the
# picture once FACE_WAIT (a shell condition) holds or 120 s have passed.
export_sheet() {   # export_sheet NAME [FACE_KEYS] [FACE_WAIT]
  local name="$1" keys="${2:-}" wait="${3:-true}" editor sheet
  editor=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^(.* )?Tavren$' | head -1)
  [ -n "$editor" ] || return
  xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+e
  sheet=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$APP_PID" --name '^Export$' | head -1)
  [ -n "$sheet" ] || { echo "screenshots: no export sheet for $name" >&2; return; }
  if [ -n "$keys" ]; then
    xdotool windowactivate --sync "$sheet" key $keys
    for _ in $(seq 1 600); do eval "$wait" && break; sleep 0.2; done
  fi
  sleep 0.5
  grab "$name" "$sheet"
}

# The toolbar: the top of the editor window, after the project has loaded.
toolbar_strip() {
  local editor info x y w
  editor=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^(.* )?Tavren$' | head -1)
  info=$(xwininfo -id "$editor") || return
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  ffmpeg -nostdin -loglevel error -y -f x11grab -video_size "${w}x96" -i "${DISPLAY}+${x},${y}" \
    -frames:v 1 "$out/editor-toolbar.png" && echo "screenshots: $out/editor-toolbar.png"
}

export_shot() {   # export_shot SETUP PROJECT STEPS...
  local setup="$1" project="$2"
  shift 2
  local session
  session=$(mktemp -d)
  HOME_DIR="$session/home"; HOOKS="$session/hooks"
  mkdir -p "$HOME_DIR/.config/tavren" "$HOOKS"
  "$setup"
  HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" TAVREN_TEST_HOOKS="$HOOKS" TAVREN_DEBUG=1 "$binary" \
    "$export_projects/$project" >"$session/app.log" 2>&1 &
  APP_PID=$!
  for _ in $(seq 1 300); do grep -q "Project loaded successfully" "$session/app.log" && break; sleep 0.1; done
  sleep 1
  "$@"
  end_session
}

export_shot mp4_form Short.tavren toolbar_strip
export_shot mp4_form Short.tavren export_sheet export-form-mp4
export_shot gif_form Long.tavren export_sheet export-form-gif-long
export_shot into_nowhere Long.tavren export_sheet export-progress Return "sleep 3; true"
export_shot into_folder Short.tavren export_sheet export-completed Return \
  "[ -f '$export_projects/out/Short.mp4' ]"
export_shot into_nowhere Short.tavren export_sheet export-failed Return "grep -q 'Export failed' \"\$session/app.log\""
rm -rf "$export_projects"
