#!/usr/bin/env bash
# Opens the Standalone app on a virtual display of its own, waits for its window, takes
# a screenshot, checks that it shows the painted editor and closes the app again.
# Usage: standalone-screenshot.sh <Standalone binary> <screenshot.png>
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" --on-display "$@"
fi

app="$2"
shot="$3"
log="${shot%.png}.log"

# The editor opens at the stored width; 1400 is its full design size.
settings="$HOME/.config/Velmora/Tonegraft"
mkdir -p "$settings" "$(dirname "$shot")"
printf '{\r\n  "PluginWidth": 1400\r\n}' > "$settings/Settings.json"
rm -f "$shot"

# Without a sound card the app says so in its window; that is fine here.
"$app" > "$log" 2>&1 &
pid=$!

stop_app() {
    kill "$pid" 2> /dev/null || return 0
    for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2> /dev/null || true
}
trap stop_app EXIT

app_running() {
    kill -0 "$pid" 2> /dev/null || { echo "the app quit; its output:"; cat "$log"; return 1; }
}

window_open=0
for _ in $(seq 1 600); do
    app_running || exit 1
    if xwininfo -root -tree | grep -q '"Tonegraft"'; then window_open=1; break; fi
    sleep 0.1
done
[ "$window_open" = 1 ] || { echo "no Tonegraft window appeared"; exit 1; }

# The window is mapped before it is painted: wait for a picture with the artwork's many
# colours (a bare frame or an empty screen has a handful).
colours=0
for _ in $(seq 1 600); do
    app_running || exit 1
    xwd -root -silent | convert xwd:- "png:$shot"
    colours=$(convert "$shot" -format %k info:)
    [ "$colours" -ge 2000 ] && break
    sleep 0.1
done

echo "screenshot: $shot ($colours colours)"
[ "$colours" -ge 2000 ] || { echo "the window never showed the editor"; exit 1; }
app_running
