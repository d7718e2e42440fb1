# The editor window: a generated project with its preview, sidebar, playback bar and
# timeline, and the error face of a project whose screen recording cannot be read.
editor_projects=$(mktemp -d)
mkdir -p "$editor_projects/Demo.tavren" "$editor_projects/Broken.tavren"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 4 -pix_fmt yuv420p \
  -c:v libx264 "$editor_projects/Demo.tavren/screen.mov"
echo "not a movie" >"$editor_projects/Broken.tavren/screen.mov"
SHOOT_SETTLE=4 shoot editor '^Tavren$' -- "$editor_projects/Demo.tavren"
SHOOT_SETTLE=3 shoot editor-error '^Tavren$' -- "$editor_projects/Broken.tavren"
rm -rf "$editor_projects"
