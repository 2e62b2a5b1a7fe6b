#!/usr/bin/env bash
# Runs a command with a virtual X display (Mesa software GL) when none is available.
if [ -n "${DISPLAY:-}" ] && [ -z "${QF_FORCE_XVFB:-}" ]; then exec "$@"; fi
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
