#!/usr/bin/env bash
# What bash completes for quelmaro-cli, through bash-completion as an
# interactive shell loads it: commands, each command's options, the values of
# the setting options, the ports "quelmaro-cli ports" lists for --port, and
# *.json files (or "-") for --file. Exits 77 (skipped) without bash-completion.
# The commands, options and values expected are the program's own, as
# quelmaro-facts reads them from its tables.
#   tst_completion.sh COMPLETION_FILE QUELMARO_CLI QUELMARO_FACTS
set -u
completion_file="$1"
cli="$2"
facts="$3"
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "SKIP: bash-completion is not installed ($framework); scripts/deps installs it"
  exit 77
fi
# Without the tables' word the expected lists would be empty, and empty
# completions would pass.
if ! "$facts" commands >/dev/null || [ ! -f "$completion_file" ]; then
  echo "FAIL: $facts does not answer, or $completion_file was not built"
  exit 1
fi
# bash-completion reads these unset variables.
set +u
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion_file"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The program as the shell finds it, with one port the system does not list.
mkdir "$work/bin" "$work/files" "$work/files/sub"
ln -s "$(realpath "$cli")" "$work/bin/quelmaro-cli"
export PATH="$work/bin:$PATH"
touch "$work/fake-adapter" "$work/files/placa.json" "$work/files/notas.txt"
export QUELMARO_EXTRA_PORTS="$work/fake-adapter"

failures=0

# What the tables say, sorted as the completions are compared: the values
# after --OPTION, the commands, a command's options (with --help) starting
# with a prefix.
sorted() { tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'; }
values() { "$facts" values "$1" | tr ' ' '\n' | grep "^${2:-}" | sorted; }
commands() { "$facts" commands | tr ' ' '\n' | grep "^${1:-}" | sorted; }
options() { { "$facts" options "$1"; echo --help; } | tr ' ' '\n' | grep -- "^$2" | sorted; }

# The words bash would offer for the line, cursor at its end, sorted.
complete_line() {
  local line="$1"
  COMP_LINE="$line"
  COMP_POINT=${#line}
  # Bash splits "--onda=m" into "--onda" "=" "m", as COMP_WORDBREAKS says.
  read -r -a COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *' ' || $line == *= ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local prev=''
  [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD - 1]}"
  _quelmaro_cli quelmaro-cli "${COMP_WORDS[COMP_CWORD]}" "$prev"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local line="$1" expected="$2" got
  got="$(complete_line "$line")"
  if [ "$got" = "$expected" ]; then
    echo "PASS: '$line' -> '$got'"
  else
    echo "FAIL: '$line' -> '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

# Commands and options.
expect 'quelmaro-cli ' "$(commands)"
expect 'quelmaro-cli r' "$(commands r)"
expect 'quelmaro-cli -' '--help --version'
for command in $("$facts" commands); do
  expect "quelmaro-cli $command -" "$(options "$command" -)"
done
expect 'quelmaro-cli write --port /dev/ttyUSB0 --s' "$(options write --s)"
expect 'quelmaro-cli write --r' "$(options write --r)"
# The command found after an option and its value.
expect 'quelmaro-cli --port /dev/ttyUSB0 write --c' "$(options write --c)"
expect 'quelmaro-cli --port read monitor --h' "$(options monitor --h)"
# help COMMAND.
expect 'quelmaro-cli help ' "$(commands)"
expect 'quelmaro-cli help w' "$(commands w)"

# Values of the setting options, as the program accepts them.
expect 'quelmaro-cli write --onda ' "$(values onda)"
expect 'quelmaro-cli write --roger-bip ' "$(values roger-bip)"
expect 'quelmaro-cli write --debug s' "$(values debug s)"
expect 'quelmaro-cli write --cw n' "$(values cw n)"
expect 'quelmaro-cli write --intervalo ' "$(values intervalo)"
expect 'quelmaro-cli write --intervalo 3' "$(values intervalo 3)"
expect 'quelmaro-cli write --sensibilidade ' ''
expect 'quelmaro-cli write --onda=m' "$(values onda m)"
expect 'quelmaro-cli write --intervalo=' "$(values intervalo)"
expect 'quelmaro-cli write --indicativo ' ''
# Each setting the table lists from a short list offers it; the others nothing.
# (The options before the settings take a file, a port, a text or nothing.)
for option in $("$facts" options write); do
  case $option in --port | --file | --settings | --identifier | --verbose | --force) continue ;; esac
  expect "quelmaro-cli write $option " "$(values "${option#--}")"
done

# --port: "auto" and the ports the program lists, the extra one among them.
ports="$(complete_line 'quelmaro-cli read --port ')"
for port in auto "$work/fake-adapter"; do
  if [[ " $ports " == *" $port "* ]]; then
    echo "PASS: --port offers $port"
  else
    echo "FAIL: --port offers '$ports', without $port"
    failures=$((failures + 1))
  fi
done
expect "quelmaro-cli read --port $work/fake" "$work/fake-adapter"
expect 'quelmaro-cli read --port a' 'auto'

# --file: settings files and folders, and "-" for standard input; not other files.
cd "$work/files"
expect 'quelmaro-cli write --file ' '- placa.json sub'
expect 'quelmaro-cli write --port auto --file p' 'placa.json'
expect 'quelmaro-cli write --file n' ''
# --save and --log take any file name.
expect 'quelmaro-cli read --save n' 'notas.txt'
expect 'quelmaro-cli monitor --log ' 'notas.txt placa.json sub'

if [ $failures -ne 0 ]; then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "all completion cases passed"
