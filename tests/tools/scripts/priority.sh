#!/bin/sh
# Writes its nice value and its I/O scheduling class to the file named.
cut -d' ' -f19 /proc/$$/stat > "$1"
ionice -p $$ >> "$1"
