# shellcheck shell=bash
# A Slurm cluster of one node, this machine, for a test: its own MUNGE
# daemon (key, socket, pid and log files), slurmctld and slurmd with a
# configuration, state and spool folders in a folder of the test's, on ports
# chosen when it starts, so that two tests can each run one at the same time.
# Sourced, not run:
#
#   source one_node_slurm.sh
#   slurm_missing && exit 77       # prints why, when it cannot run here
#   trap slurm_stop EXIT           # stops every daemon started, by its pid
#   slurm_start FOLDER             # exports SLURM_CONF; the node is idle
#   ... sbatch ...
#
# Every wait polls with a bound (SLURM_WAIT seconds, 120 unless set), so a
# busy machine slows the test down but does not fail it.

SLURM_WAIT=${SLURM_WAIT:-120}
slurm_pids=()    # the daemons started, in the order they are to be stopped
declare -A slurm_names  # their names, by pid
slurm_folder=
slurm_stopping=

# slurm_missing: true (and says why) when this machine cannot run the cluster.
slurm_missing() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP not root: the daemons of a one-node Slurm run as root"
    return 0
  fi
  local program
  for program in munged munge unmunge mungekey slurmctld slurmd sbatch scontrol sinfo squeue scancel; do
    if ! command -v "$program" >/dev/null 2>&1; then
      echo "SKIP $program is not installed (Debian packages munge, slurmctld, slurmd, slurm-client)"
      return 0
    fi
  done
  return 1
}

# slurm_log_tails: the last lines of every daemon's log, to say why it failed.
slurm_log_tails() {
  local log
  [[ -n $slurm_folder ]] || return 0
  # A Slurm daemon's standard error repeats its log, once the log is open.
  for log in "$slurm_folder"/mungekey.out "$slurm_folder"/munged.out "$slurm_folder"/slurmctld.log \
    "$slurm_folder"/slurmd.log; do
    [[ -s $log || ! -s ${log%.log}.out ]] || log=${log%.log}.out
    if [[ -s $log ]]; then
      echo "---- $log (last 40 lines)"
      tail -n 40 "$log"
    fi
  done
}

# slurm_fail MESSAGE: fails the test with MESSAGE and the daemons' logs.
slurm_fail() {
  echo "FAIL $*"
  slurm_log_tails
  exit 1
}

# wait_for SECONDS COMMAND...: runs COMMAND every half second until it
# succeeds (0), SECONDS have passed (1) or, while starting, a daemon started
# has ended (2: $ended names it).
ended=
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds)) pid
  while ! "$@" >/dev/null 2>&1; do
    if [[ -z $slurm_stopping ]]; then
      for pid in "${slurm_pids[@]}"; do
        if ! kill -0 "$pid" 2>/dev/null; then
          ended="${slurm_names[$pid]} (pid $pid)"
          return 2
        fi
      done
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
}

# A TCP port that nothing listens on, outside the range the kernel hands out
# to outgoing connections; the daemon that takes it fails at once if another
# took it since, and slurm_start then tries other ports.
free_port() {
  local port
  while :; do
    port=$((10000 + RANDOM % 20000))
    # A connection refused: nothing listens there.
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  echo "$port"
}

node_is_idle() {
  [[ $(sinfo -h -N -o %t 2>/dev/null) == idle ]]
}

munge_answers() {
  munge --socket="$slurm_folder/munge/socket" --no-input | unmunge --socket="$slurm_folder/munge/socket"
}

# start_daemon NAME COMMAND...: starts COMMAND (in the foreground mode of its
# daemon) in the background, its output in FOLDER/NAME.out, and records its pid.
start_daemon() {
  local name=$1
  shift
  "$@" >"$slurm_folder/$name.out" 2>&1 &
  slurm_pids+=($!)
  slurm_names[$!]=$1
}

write_slurm_conf() {
  local host=$1 controller_port=$2 node_port=$3
  cat >"$slurm_folder/slurm.conf" <<EOF
ClusterName=kolvento
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_folder/munge/socket
StateSaveLocation=$slurm_folder/state
SlurmdSpoolDir=$slurm_folder/spool
SlurmctldPidFile=$slurm_folder/slurmctld.pid
SlurmdPidFile=$slurm_folder/slurmd.pid
SlurmctldLogFile=$slurm_folder/slurmctld.log
SlurmdLogFile=$slurm_folder/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MailProg=/bin/true
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=all Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
}

# slurm_start FOLDER: MUNGE, then slurmctld and slurmd, in FOLDER (created);
# returns once the node is idle, with SLURM_CONF exported for the clients.
slurm_start() {
  slurm_folder=$1
  mkdir -p "$slurm_folder/munge" "$slurm_folder/state" "$slurm_folder/spool"
  chmod 700 "$slurm_folder"

  mungekey --create --keyfile="$slurm_folder/munge/key" >"$slurm_folder/mungekey.out" 2>&1 ||
    slurm_fail "mungekey cannot make a key"
  start_daemon munged munged --foreground --force --socket="$slurm_folder/munge/socket" \
    --key-file="$slurm_folder/munge/key" --pid-file="$slurm_folder/munge/pid" \
    --log-file="$slurm_folder/munge/log" --seed-file="$slurm_folder/munge/seed"
  local status=0
  wait_for "$SLURM_WAIT" munge_answers || status=$?
  [[ $status -ne 2 ]] || slurm_fail "munged has ended while starting"
  [[ $status -eq 0 ]] || slurm_fail "munged does not answer on its socket after $SLURM_WAIT s"

  local host attempt
  host=$(hostname -s)
  export SLURM_CONF=$slurm_folder/slurm.conf
  # A port taken between its choice and the daemon's bind ends that daemon
  # at once: try again with other ports.
  for attempt in 1 2 3; do
    rm -f "$slurm_folder"/slurmctld.* "$slurm_folder"/slurmd.*
    write_slurm_conf "$host" "$(free_port)" "$(free_port)"
    start_daemon slurmctld slurmctld -D -f "$SLURM_CONF"
    start_daemon slurmd slurmd -D -f "$SLURM_CONF" -N "$host"
    status=0
    wait_for "$SLURM_WAIT" node_is_idle || status=$?
    [[ $status -ne 0 ]] || return 0
    if [[ $attempt -lt 3 ]] && grep -qs "Address already in use" "$slurm_folder"/slurm*.log "$slurm_folder"/slurm*.out; then
      echo "a port was taken: starting Slurm again on others"
      stop_pids "${slurm_pids[@]:1}"
      slurm_pids=("${slurm_pids[0]}")
      continue
    fi
    [[ $status -ne 2 ]] || slurm_fail "$ended has ended while starting"
    slurm_fail "the node is not idle after $SLURM_WAIT s (sinfo: $(sinfo -N 2>&1 | tail -n +2))"
  done
}

# stop_pids PID...: SIGTERM to each, then waits for it (SIGKILL after
# $SLURM_WAIT s).
stop_pids() {
  local pid deadline
  for pid in "$@"; do
    kill -TERM "$pid" 2>/dev/null || continue
    deadline=$((SECONDS + SLURM_WAIT))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
      sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

no_jobs_left() {
  [[ -z $(squeue -h 2>/dev/null) ]]
}

# slurm_stop: cancels what is still queued or running, then stops slurmd,
# slurmctld and munged by their pids. For the EXIT trap: whatever the outcome.
slurm_stop() {
  slurm_stopping=yes
  if [[ ${#slurm_pids[@]} -gt 1 ]] && kill -0 "${slurm_pids[1]}" 2>/dev/null; then
    scancel --quiet --user=root 2>/dev/null || true
    wait_for 30 no_jobs_left || echo "jobs still listed while stopping: $(squeue 2>&1)"
  fi
  local reversed=() i
  for ((i = ${#slurm_pids[@]} - 1; i >= 0; i--)); do
    reversed+=("${slurm_pids[i]}")
  done
  stop_pids "${reversed[@]}"
  slurm_pids=()
}
