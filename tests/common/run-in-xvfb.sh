#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, large enough for the editor at its
# widest, so that tests can open real windows, menus and alert boxes.
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$@"
