#!/bin/sh
# Stands in for systemctl in the Linux install tests, bound over the real one in the test's
# private mount namespace. Each call is appended to $FAKE_SYSTEMCTL_DIR/calls; the unit's
# active state is kept in $FAKE_SYSTEMCTL_DIR/active ("active" after a restart, "inactive"
# after a stop) and `show` answers from it and from whether a unit file is there (the one
# `tarnview install` writes or the package's).
set -e
dir=${FAKE_SYSTEMCTL_DIR:?FAKE_SYSTEMCTL_DIR is not set}
echo "$*" >> "$dir/calls"
case "$1" in
  restart) echo active > "$dir/active" ;;
  stop) echo inactive > "$dir/active" ;;
  show)
    load=not-found
    if [ -e /etc/systemd/system/tarnview.service ] || [ -e /lib/systemd/system/tarnview.service ]; then
      load=loaded
    fi
    active=inactive
    [ -f "$dir/active" ] && active=$(cat "$dir/active")
    printf 'LoadState=%s\nActiveState=%s\n' "$load" "$active" ;;
esac
