# Sourced by the scripts that configure and build: the steps' output goes
# into one log, which is shown only when a step fails. Each step says on
# standard error what it does and where the log is, since a cold build takes
# minutes with nothing else to see.
#   build_log FILE LABEL     starts FILE afresh; LABEL names the work in the failure line
#   build_step [-m MESSAGE] COMMAND...
#                            runs COMMAND into the log (saying MESSAGE first);
#                            when it fails, prints the log on standard error
#                            and exits 1

build_log() {
  build_log_file="$1"
  build_log_label="$2"
  mkdir -p "$(dirname "$build_log_file")"
  : >"$build_log_file"
}

build_step() {
  if [ "${1:-}" = "-m" ]; then
    echo "$2 (log: $build_log_file)" >&2
    shift 2
  fi
  local started=$SECONDS
  if ! "$@" >>"$build_log_file" 2>&1; then
    cat "$build_log_file" >&2
    echo "$build_log_label failed (log: $build_log_file)" >&2
    exit 1
  fi
  # Only the long steps are timed: a quick one needs no word after it.
  if [ $((SECONDS - started)) -ge 5 ]; then
    echo "  done in $((SECONDS - started)) s" >&2
  fi
}
