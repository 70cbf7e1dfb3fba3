#!/bin/sh
# Runs until it is terminated; the sleep is a child of its own, as a
# wrapper's program would be.
sleep 30
