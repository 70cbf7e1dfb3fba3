#!/bin/sh
# Sets its terminal title with OSC 0 (or OSC 2 when the second argument is
# 2) and keeps running: title.sh TITLE [2]
printf 'starting\n'
printf '\033]%s;%s\007' "${2:-0}" "$1"
sleep 30
