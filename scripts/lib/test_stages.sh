# Shared by the stages of scripts/test: work that runs in the background while the tests leave the
# cores idle, and the choice of the tests that the stability rounds repeat under load.

# What makes a test wait on more than its own code: a process (ballsim, the recorder, the broker,
# the browser, the program), a thread, a socket, a clock, or the event loop until a condition
# holds; or a test helper that does so.
WAITING_PATTERN='QProcess|QThread|std::thread|sleep_for|steady_clock|QElapsedTimer|QDeadlineTimer'
WAITING_PATTERN+='|qWaitFor\(|QTest::qWait\(|waitFor[A-Z]|QTcpSocket|QWebSocket|QLocalSocket|QLocalServer'
WAITING_PATTERN+='|fork\(|BallsimProcess|WiredWindow|Broker|TestProcess|Recorder\b|RecordFromBall'
WAITING_PATTERN+='|WaitUntil\(|WaitForHeldChunks|\.WaitFor\('

# waiting_tests_regex: a ctest -R regex of the test suites whose source file has WAITING_PATTERN.
waiting_tests_regex() {
  local suites
  suites=$(grep -lE "$WAITING_PATTERN" tests/*/*_test.cpp | xargs sed -nE 's/^TEST(_F)?\(([A-Za-z0-9_]+),.*/\2/p' |
    sort -u | paste -sd'|')
  echo "^($suites)\\."
}

# in_background NAME NICENESS COMMAND...: runs COMMAND (a shell function too) in the background
# in a process group of its own, at that niceness, with its output in build/logs/NAME.log.
# build/logs/NAME.status holds its exit status once it has ended. finish NAME waits for it.
declare -A BACKGROUND=()
in_background() {
  local name=$1 niceness=$2; shift 2
  mkdir -p build/logs
  rm -f "build/logs/$name.status"
  set -m
  (
    renice -n "$niceness" "$BASHPID" >/dev/null
    echo "-- $name: started in the background ($(date +%T))"
    rc=0
    "$@" || rc=$?
    echo "-- $name: ended ($(date +%T))"
    echo "$rc" > "build/logs/$name.status"
    exit "$rc"
  ) < /dev/null > "build/logs/$name.log" 2>&1 &
  BACKGROUND[$name]=$!
  set +m
}

# finish NAME: waits for the background work NAME, shows its output, and fails if it failed.
finish() {
  local name=$1 rc=0
  wait "${BACKGROUND[$name]}" || rc=$?
  unset "BACKGROUND[$name]"
  cat "build/logs/$name.log"
  [ "$rc" -eq 0 ] || { echo "-- $name failed (exit status $rc)"; return "$rc"; }
}

# stop_background: ends what still runs in the background, with its children (on an early exit).
stop_background() {
  local pid
  for pid in "${BACKGROUND[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  BACKGROUND=()
}

# hold_cores [NAME]: two busy processes, from the moment the background work NAME has ended or at
# once, so that the cores stay taken while a stage under load runs. release_cores ends them.
HOLDERS=()
hold_cores() {
  local status=${1:+build/logs/$1.status}
  for _ in 1 2; do
    ( while [ -n "$status" ] && [ ! -e "$status" ]; do sleep 1; done; exec yes > /dev/null ) &
    HOLDERS+=($!)
  done
}
release_cores() {
  [ ${#HOLDERS[@]} -eq 0 ] || kill "${HOLDERS[@]}" 2>/dev/null || true
  HOLDERS=()
}

# run_fuzz_targets DIR SECONDS: each fuzz target in DIR for SECONDS, two at a time (one a core),
# on the corpus it keeps in DIR/../corpus and the seeds of the tests; then the last lines of each.
run_fuzz_targets() {
  local dir=$1 seconds=$2 f name seeds running=() failed=0
  local -A pid_of=()
  rm -f "$dir"/../*.failed
  for f in "$dir"/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    mkdir -p "$dir/../corpus/$name"
    seeds="tests/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    if [ ${#running[@]} -ge 2 ]; then
      wait "${pid_of[${running[0]}]}" || echo "$?" > "$dir/../${running[0]}.failed"
      running=("${running[@]:1}")
    fi
    # shellcheck disable=SC2086  # no seeds is no argument
    "$f" -max_total_time="$seconds" -print_final_stats=0 "$dir/../corpus/$name" $seeds \
      > "$dir/../$name.log" 2>&1 &
    pid_of[$name]=$! running+=("$name")
  done
  for name in "${running[@]}"; do
    wait "${pid_of[$name]}" || echo "$?" > "$dir/../$name.failed"
  done
  for f in "$dir"/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    echo "-- $name"
    if [ -e "$dir/../$name.failed" ]; then
      tail -n 60 "$dir/../$name.log"
      echo "-- $name failed (exit status $(cat "$dir/../$name.failed"))"
      failed=1
    else
      tail -n 3 "$dir/../$name.log"
    fi
  done
  return $failed
}
