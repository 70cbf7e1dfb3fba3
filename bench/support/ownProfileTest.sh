#!/usr/bin/env bash
# Runs the start-up benchmark once with a home of its own and checks that
# neither it nor the programs it started wrote a profile into that home.
#   ownProfileTest.sh BENCH_STARTUP QUENDRIL
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
env -u XDG_CONFIG_HOME HOME="$home" "$1" 1 "$2" 0,50 >/dev/null
if [ -e "$home/.config/quendril" ]; then
  echo "a benchmark wrote into the user's config folder:" >&2
  find "$home/.config/quendril" >&2
  exit 1
fi
