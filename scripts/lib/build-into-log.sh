# Sourced by the scripts that configure and build: the steps' output goes
# into one log, which is shown only when a step fails.
#   build_log FILE LABEL     starts FILE afresh; LABEL names the work in the failure line
#   build_step COMMAND...    runs COMMAND into the log; when it fails, prints
#                            the log on standard error and exits 1

build_log() {
  build_log_file="$1"
  build_log_label="$2"
  mkdir -p "$(dirname "$build_log_file")"
  : >"$build_log_file"
}

build_step() {
  if ! "$@" >>"$build_log_file" 2>&1; then
    cat "$build_log_file" >&2
    echo "$build_log_label failed (log: $build_log_file)" >&2
    exit 1
  fi
}
