#!/bin/sh
# Stands in for systemctl in the Linux install tests, bound over the real one in the test's
# private mount namespace. Each call is appended to $FAKE_SYSTEMCTL_DIR/calls; the unit's
# active state is kept in $FAKE_SYSTEMCTL_DIR/active ("active" after a restart, "inactive"
# after a stop) and `show` answers from it and from whether a unit file is there (the one
# `tarnview install` writes or the package's).
# When $FAKE_SYSTEMCTL_DIR/runs-agent exists, a restart also runs the installed agent in the
# background as the service would (its pid in agent-pid, its output in agent-output), and a
# stop or the next restart ends it.
set -e
dir=${FAKE_SYSTEMCTL_DIR:?FAKE_SYSTEMCTL_DIR is not set}
echo "$*" >> "$dir/calls"

stop_agent() {
  [ -f "$dir/agent-pid" ] || return 0
  pid=$(cat "$dir/agent-pid")
  rm -f "$dir/agent-pid"
  kill "$pid" 2>/dev/null || return 0
  # Until it has ended; left unreaped by its new parent counts as ended. At most 20 s.
  for _ in $(seq 200); do
    state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 1)
    if [ -z "$state" ] || [ "$state" = Z ]; then return 0; fi
    sleep 0.1
  done
}

case "$1" in
  restart)
    echo active > "$dir/active"
    if [ -f "$dir/runs-agent" ]; then
      stop_agent
      /opt/tarnview/tarnview run < /dev/null >> "$dir/agent-output" 2>&1 &
      echo $! > "$dir/agent-pid"
    fi ;;
  stop)
    echo inactive > "$dir/active"
    stop_agent ;;
  show)
    load=not-found
    if [ -e /etc/systemd/system/tarnview.service ] || [ -e /lib/systemd/system/tarnview.service ]; then
      load=loaded
    fi
    active=inactive
    [ -f "$dir/active" ] && active=$(cat "$dir/active")
    printf 'LoadState=%s\nActiveState=%s\n' "$load" "$active" ;;
esac
