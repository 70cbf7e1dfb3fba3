#!/usr/bin/env bash
# The AT-SPI check with a display, a session bus and a home of its own:
#   atspiTest.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
printf 'grabberid=Grab\ngrabberexe=true\nencoderid=Encode\nencoderexe=true\n' >"$work/quendril.cfg"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
# The system Python: python3-pyatspi is a Debian package. Once as a first
# start with files on the command line, once as a later start with the
# files and the window's place in the profile.
dbus-run-session -- xvfb-run -a /usr/bin/python3 "$here/atspiCheck.py" "$program" "$work"
rm -rf "$work/home" && mkdir -p "$work/home"
dbus-run-session -- xvfb-run -a /usr/bin/python3 "$here/atspiCheck.py" "$program" "$work" --later-pages
