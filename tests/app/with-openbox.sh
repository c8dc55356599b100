#!/bin/sh
# with-openbox.sh COMMAND [ARG...]: runs COMMAND on a display of its own (Xvfb) that openbox manages,
# as on a person's desktop, where a window is drawn only after the window manager has mapped it.
# Ends both afterwards and exits with COMMAND's status; 77 (skipped) when Xvfb or openbox is missing.
set -u

for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-openbox: $tool is not installed (scripts/install-deps installs it); skipped" >&2
    exit 77
  fi
done

scratch=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Xvfb picks a free display and writes its number once it accepts clients.
mkfifo "$scratch/display" "$scratch/wm-ready"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
read -r display <"$scratch/display" || display=""
if [ -z "$display" ]; then
  echo "with-openbox: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$display"
export DISPLAY

# openbox runs its start-up command once it manages the screen; a generous limit only guards a hang.
openbox --startup "sh -c 'echo >$scratch/wm-ready'" >"$scratch/openbox.log" 2>&1 &
wm=$!
if ! timeout 60 sh -c "read -r line <'$scratch/wm-ready'"; then
  echo "with-openbox: openbox did not take over the display:" >&2
  cat "$scratch/openbox.log" >&2
  exit 1
fi

"$@"
status=$?
exit "$status"
