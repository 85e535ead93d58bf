#!/bin/sh
# The frame measure's three phases under an X server at 1920 x 1080, as a player's display takes
# them. Run from the Release build folder (it holds frame_rate_measure and the default data):
#   ../bench/frame_rate_xvfb.sh [phase...]
# QV_XVFB_DISPLAY names another display than :97 (one that no other server holds);
# QV_KEPT_COMPOSITION=0 draws every sprite every frame.
# The battle phase is the practice battle: its war council is answered by a click on its ○ (with
# the battle's explanations turned off first), at their places on a 1920 x 1080 screen.
set -e
display=${QV_XVFB_DISPLAY:-:97}
Xvfb $display -screen 0 1920x1080x24 >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
sleep 2
export DISPLAY=$display QORVU_HOST=sdl
phases=${*:-title map battle}
for phase in $phases; do
    home=$(mktemp -d)
    if [ "$phase" = battle ]; then
        (sleep 6; xdotool mousemove 492 713 click 1; sleep 1; xdotool mousemove 905 806 click 1) &
        settle=12000
    else
        settle=4000
    fi
    # A runtime folder of its own: the shared one's instance lock may be held by another game.
    QV_SETTLE_MS=$settle QORVU_CONFIG_DIR="$home" QORVU_DOCUMENTS="$home" XDG_RUNTIME_DIR="$home" \
        ./frame_rate_measure $phase 2>/dev/null
    rm -rf "$home"
done
