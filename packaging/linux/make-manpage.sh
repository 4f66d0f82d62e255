#!/usr/bin/env bash
# Writes the tarnview(8) manual page to standard output, made from the built agent's own help
# texts so that the page always says what the agent says:
#
#   packaging/linux/make-manpage.sh <tarnview executable> <version>
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <tarnview executable> <version>" >&2
  exit 2
fi
exe=$1 version=$2

# Help text as roff: backslashes and hyphens escaped, no line taken for a request.
escape() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e 's/^[.'"'"']/\\\&&/' -e 's/\t/        /g'; }

usage=$("$exe" help)
cat <<PAGE
.TH TARNVIEW 8 "" "tarnview $version" "System Administration"
.SH NAME
tarnview \\- find large language model software on this machine and report it to the IT console
.SH SYNOPSIS
.nf
$(printf '%s\n' "$usage" | escape)
.fi
.SH DESCRIPTION
The agent finds large language model software installed or running on the machine (model
runtimes and servers, local inference APIs, desktop AI applications, model files, Python and
npm packages, container images) and reports it, as metadata only, to the organisation's
console. It runs as the systemd service \\fBtarnview\\fR, which runs \\fBtarnview run\\fR as
root.
.SH COMMANDS
PAGE
for command in run scan install uninstall enroll status setup version; do
  printf '.SS %s\n.nf\n' "$command"
  "$exe" "$command" --help | escape
  printf '.fi\n'
done
cat <<'PAGE'
.SH FILES
.TP
.I /opt/tarnview/tarnview
the agent
.TP
.I /var/lib/tarnview
its state: config.json, the device's key and identity, the cached rule pack, status.json and
logs/agent.log
.TP
.I /etc/tarnview/policy.json
the machine policy, which overrides config.json
.TP
.I /lib/systemd/system/tarnview.service
the service's unit
.SH SEE ALSO
.BR systemctl (1),
.BR journalctl (1)
PAGE
