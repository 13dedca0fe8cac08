# shellcheck shell=bash
# Sourced by the tests that need an X display of their own. Needs `root` (a scratch folder for the
# log) and the array `pids` (processes to stop at the end).

# Polls a command until it succeeds; fails after the timeout (seconds).
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Starts Xvfb on a display number of our own, tried upwards from one drawn from our process id so
# that runs side by side do not meet; Xvfb refuses a number in use and tells when it is ready. It
# must not reset when its last client leaves, or the next one may find it closed for a moment.
# Exports DISPLAY; fails when no display could be started.
# shellcheck disable=SC2154  # root is the sourcing test's scratch folder
start_xvfb() {
  local candidate number="" xvfb
  for ((candidate = 200 + $$ % 500; candidate < 800; candidate++)); do
    [[ -e /tmp/.X11-unix/X$candidate || -e /tmp/.X$candidate-lock ]] && continue
    exec 3<> <(:)
    Xvfb ":$candidate" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      >"$root/xvfb.log" 2>&1 &
    xvfb=$!
    if read -r -t 10 number <&3 && DISPLAY=:$number wait_for 5 xdpyinfo && kill -0 "$xvfb"; then
      exec 3<&-
      pids+=("$xvfb")
      export DISPLAY=:$number
      return 0
    fi
    exec 3<&-
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    number=""
  done
  echo "Xvfb did not start"
  cat "$root/xvfb.log"
  return 1
}

# On the display started above: openbox as the window manager (the keyboard goes to windows only
# with one) and trayer as the tray, at the top right. Fails, showing the log, when either does not
# come up.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
start_desktop() {
  openbox >"$root/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 10 wm_running || { echo "openbox did not start"; cat "$root/openbox.log"; return 1; }
  start_tray
}
# The tray alone, started anew after a test of a desktop without one; its process id in tray_pid.
start_tray() {
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true \
    --SetPartialStrut false --expand false >"$root/trayer.log" 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
  wait_for 10 xdotool search --onlyvisible --classname '^panel$' ||
    { echo "trayer did not start"; cat "$root/trayer.log"; return 1; }
}
