# The shell's windows: the control bar's panel and the permissions window.
without_screen_recording() {
  echo '{"screen": false, "microphone": true, "camera": false, "accessibility": true}' >"$HOOKS/permissions.json"
}
with_screen_recording() {
  echo '{"screen": true, "microphone": true, "camera": true, "accessibility": false}' >"$HOOKS/permissions.json"
}
shoot control-bar '^Tavren Control Bar$'
shoot permissions '^Tavren - Permissions$' without_screen_recording
