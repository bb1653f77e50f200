#!/bin/sh
# Runs a command under a virtual display of its own. xvfb-run -a looks for a
# free display number upwards from one start, and two test programs starting
# at the same moment can both take the same one: each starts its search from
# a number of its own (its process id), so tests can run side by side.
exec xvfb-run -a -n "$(( $$ % 20000 + 100 ))" "$@"
