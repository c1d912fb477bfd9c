#!/usr/bin/env bash
# Runs the Windows host's test programs under Wine, on an Xvfb screen of
# their own, with a Wine prefix kept in the build folder:
#   wine_session.sh start FOLDER          make the prefix (once), start the screen
#   wine_session.sh run FOLDER PROGRAM [ARG...]
#   wine_session.sh stop FOLDER           stop Wine and the screen
# The screen is larger than the largest window the tests make (2240 × 1260):
# Wine keeps windows within the screen.
set -euo pipefail
command=$1
folder=$2
shift 2

export WINEPREFIX="$folder/wineprefix"
export WINEDEBUG=-all
# No browser or .NET engine for the prefix: the tests need neither, and
# Wine would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
display_file="$folder/xvfb.display"
pid_file="$folder/xvfb.pid"
log="$folder/wine_session.log"

case "$command" in
  start)
    mkdir -p "$folder"
    rm -f "$display_file"
    # Xvfb picks a free display and writes its number to descriptor 3; it
    # keeps none of this script's output open, so the test run can end.
    setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" >>"$log" 2>&1 </dev/null &
    echo $! >"$pid_file"
    for _ in $(seq 1 600); do
      [ -s "$display_file" ] && break
      sleep 0.1
    done
    [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; cat "$log" >&2; exit 1; }
    export DISPLAY=":$(tr -d '\n' <"$display_file")"
    # The prefix's first start takes seconds; later runs find it made.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot --init >>"$log" 2>&1 </dev/null
      # Unmanaged windows: with no window manager on the screen, hiding a
      # managed window waits seconds for one.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1 </dev/null
    fi
    ;;
  run)
    export DISPLAY=":$(tr -d '\n' <"$display_file")"
    # Wine's own background processes inherit the program's output; through
    # a file they do not hold the test runner's pipe open.
    out=$(mktemp "$folder/run.XXXXXX")
    status=0
    wine "$@" >"$out" 2>&1 </dev/null || status=$?
    cat "$out"
    rm -f "$out"
    exit "$status"
    ;;
  stop)
    wineserver -k >>"$log" 2>&1 || true
    # Only the screen this session started, should its number have gone to
    # another process since.
    if [ -f "$pid_file" ]; then
      pid=$(cat "$pid_file")
      if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "Xvfb" ]; then
        kill "$pid" || true
      fi
      rm -f "$pid_file" "$display_file"
    fi
    ;;
  *)
    echo "usage: $0 start|run|stop FOLDER [PROGRAM ARG...]" >&2
    exit 2
    ;;
esac
