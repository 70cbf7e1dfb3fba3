#!/bin/sh
# Ignores SIGTERM (its sleep inherits that), says so in the file named, and
# keeps running.
trap '' TERM
echo ready > "$1"
sleep 30
