#!/bin/sh
# Writes its arguments after the first, each ended by a NUL, to the file the
# first one names, and the environment's NOWIN32LOG after them.
out="$1"
shift
: > "$out"
[ $# -gt 0 ] && printf '%s\0' "$@" >> "$out"
printf 'NOWIN32LOG=%s\0' "${NOWIN32LOG-unset}" >> "$out"
