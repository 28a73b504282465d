#!/usr/bin/env bash
# The README's Slurm scripts, taken from the README as they are and run on a
# Slurm of one node started for the test (one_node_slurm.sh), with a small
# count in a folder of the test's:
#
#   join:    parts.sh and the concatenation after it. The file joined is the
#            whole run's, byte for byte; when a task fails, the submission
#            exits with a failure, without hanging, and joins nothing.
#   checked: checked-parts.sh and verdicts.sh. Each part's verdict is
#            reported, all valid, and the parts joined into the whole run's
#            file; with one part cut short and one task failing, the report
#            names both, the status is a failure and nothing is joined.
#
#   slurm_parts_test.sh join|checked README KOLVENTO_CLI KOLVENTO_INSPECT
#
# Exit status 77 (skipped) when not root or without Slurm or MUNGE.
set -euo pipefail
mode=$1
readme=$(realpath "$2")
cli=$(realpath "$3")
inspect=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=one_node_slurm.sh
source "$here/one_node_slurm.sh"
if slurm_missing; then
  exit 77
fi

count=123457  # 13 blocks in 16 parts: 3 parts without any block, the last block short
tasks=16
submission_wait=240

work=$(mktemp -d)
submission=
finish() {
  if [[ -n $submission ]]; then
    kill -TERM "$submission" 2>/dev/null || true
  fi
  slurm_stop
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# What the caller's environment may hold for Slurm must not steer these jobs.
while read -r name; do
  unset "$name"
done < <(compgen -e | grep -E '^(SLURM|SBATCH|SALLOC|SRUN)_' || true)

# readme_block TEXT FILE: the README's one ```bash block that holds TEXT, into FILE.
readme_block() {
  awk -v text="$1" '
    /^```bash$/ { inside = 1; block = ""; next }
    inside && /^```$/ { inside = 0; if (index(block, text)) { found++; chosen = block } next }
    inside { block = block $0 "\n" }
    END { if (found != 1) exit 1; printf "%s", chosen }' "$readme" >"$2" ||
    slurm_fail "the README has not exactly one bash block with '$1'"
}

# What the test says when a check fails: the jobs, their outputs, the daemons' logs.
fail_with_jobs() {
  echo "FAIL $*"
  echo "---- the jobs"
  scontrol -o show job 2>&1 | grep -oE '^JobId=[^ ]+|JobName=[^ ]+|JobState=[^ ]+|Reason=[^ ]+|ExitCode=[^ ]+' |
    paste -d' ' - - - - - || true
  local output
  for output in "$work"/submit/*.out "$work"/submit/*.txt "$work"/submit/said; do
    [[ -s $output ]] && { echo "---- $output"; tail -n 20 "$output"; }
  done
  slurm_log_tails
  exit 1
}

mkdir -p "$work/bin" "$work/faulty-bin" "$work/calls" "$work/submit"
ln -s "$cli" "$work/bin/kolvento-cli"
ln -s "$inspect" "$work/bin/kolvento-inspect"
# A kolvento-cli whose part 7 fails and whose part 3 comes out cut short by
# 100 bytes (the README's scripts give the output last).
cat >"$work/faulty-bin/kolvento-cli" <<EOF
#!/bin/bash
case " \$* " in *" --part 7/$tasks "*) echo "part 7 fails here on purpose" >&2; exit 1 ;; esac
"$cli" "\$@" || exit
case " \$* " in *" --part 3/$tasks "*) truncate -s -100 "\${@: -1}" ;; esac
EOF
chmod +x "$work/faulty-bin/kolvento-cli"

cd "$work/submit"
case $mode in
  join)
    readme_block '#SBATCH --job-name=kolvento-parts' parts.sh
    readme_block 'sbatch --parsable parts.sh' submit.sh
    job_script=parts.sh
    ;;
  checked)
    readme_block '#SBATCH --job-name=kolvento-checked-parts' checked-parts.sh
    readme_block '#SBATCH --job-name=kolvento-verdicts' verdicts.sh
    readme_block 'sbatch --parsable checked-parts.sh' submit.sh
    job_script=checked-parts.sh
    ;;
  *)
    echo "FAIL unknown mode '$mode' (join or checked)"
    exit 2
    ;;
esac
grep -q -- "--array=1-$tasks" "$job_script" || slurm_fail "$job_script is not an array of $tasks tasks"
seed=$(grep -oE -- '--seed [0-9]+' "$job_script" | sed -n 1p | cut -d' ' -f2)
[[ -n $seed ]] || slurm_fail "no --seed in $job_script"

# The file the parts must join into: one whole run.
"$cli" -q --seed "$seed" --count "$count" -o "$work/whole.XR6"
whole_sha=$(sha256sum <"$work/whole.XR6" | cut -d' ' -f1)

slurm_start "$work/cluster"
echo "Slurm of one node up: $(sinfo -h -N -o '%N %t %c CPUs')"

# submit BIN: runs the README's submission with BIN's kolvento-cli first on
# the PATH, the count and folder set for the jobs; sets $submitted to its
# exit status. Waited for in the background, so that a stop signal ends
# the test (and its cluster) at once.
submit() {
  PATH="$1:$work/bin:$PATH" KOLVENTO_COUNT=$count KOLVENTO_DIR=$work/calls \
    timeout "$submission_wait" bash submit.sh >said 2>&1 &
  submission=$!
  submitted=0
  wait "$submission" || submitted=$?
  submission=
  [[ $submitted -ne 124 ]] || fail_with_jobs "the submission has not ended after $submission_wait s"
}

joined_is_whole() {
  [[ -f $work/calls/Rozmowy.XR6 ]] || fail_with_jobs "no Rozmowy.XR6 joined"
  local joined_sha
  joined_sha=$(sha256sum <"$work/calls/Rozmowy.XR6" | cut -d' ' -f1)
  [[ $joined_sha == "$whole_sha" ]] ||
    fail_with_jobs "the joined file ($(stat -c %s "$work/calls/Rozmowy.XR6") bytes, SHA-256 $joined_sha)" \
      "is not the whole run ($(stat -c %s "$work/whole.XR6") bytes, SHA-256 $whole_sha)"
  echo "ok   the $tasks parts join into the whole run of $count calls (SHA-256 $whole_sha)"
}

# the_report: sets $report to the one verdicts-JOBID.txt the submission wrote.
the_report() {
  local reports=(verdicts-*.txt)
  [[ ${#reports[@]} -eq 1 && -f ${reports[0]} ]] || fail_with_jobs "not one verdicts-JOBID.txt: ${reports[*]}"
  report=${reports[0]}
}

# report_line K: the line of part K in the one verdicts file.
report_line() {
  sed -n "${1}p" "$report"
}

case $mode in
  join)
    submit "$work/bin"
    [[ $submitted -eq 0 ]] || fail_with_jobs "the submission exits $submitted"
    joined_is_whole

    submit "$work/faulty-bin"
    [[ $submitted -ne 0 ]] || fail_with_jobs "with task 7 failing, the submission exits 0"
    [[ ! -e $work/calls/Rozmowy.XR6 ]] || fail_with_jobs "with task 7 failing, Rozmowy.XR6 is there"
    jobs=$(scontrol -o show job 2>&1 || true)
    [[ $jobs == *JobState=CANCELLED\ Reason=DependencyNeverSatisfied* ]] ||
      fail_with_jobs "with task 7 failing, no job was held back by its dependency"
    echo "ok   with task 7 failing, nothing is joined and the submission exits $submitted"
    ;;
  checked)
    submit "$work/bin"
    [[ $submitted -eq 0 ]] || fail_with_jobs "the submission exits $submitted"
    the_report
    for ((k = 1; k <= tasks; k++)); do
      [[ $(report_line "$k") == *"part-$k.XR6\",\"valid\":true"* ]] ||
        fail_with_jobs "line $k of $report is not part $k valid: $(report_line "$k")"
    done
    [[ $(report_line $((tasks + 1))) == "$tasks of $tasks parts valid" ]] ||
      fail_with_jobs "the report ends '$(report_line $((tasks + 1)))'"
    echo "ok   the report holds the $tasks parts' verdicts, all valid"
    joined_is_whole
    rm "$report" "$work/calls/Rozmowy.XR6"

    submit "$work/faulty-bin"
    [[ $submitted -ne 0 ]] || fail_with_jobs "with a part cut short and a task failing, the submission exits 0"
    the_report
    [[ $(report_line 3) == *'"valid":false,"rule":"incomplete-record"'* ]] ||
      fail_with_jobs "the report's line 3 is not part 3 broken at incomplete-record: $(report_line 3)"
    [[ $(report_line 7) == "part-7.XR6: no verdict"* ]] ||
      fail_with_jobs "the report's line 7 does not say that part 7 has no verdict: $(report_line 7)"
    for k in 1 2 4 5 6 8 9 10 11 12 13 14 15 16; do
      [[ $(report_line "$k") == *"part-$k.XR6\",\"valid\":true"* ]] ||
        fail_with_jobs "line $k of $report is not part $k valid: $(report_line "$k")"
    done
    [[ $(report_line $((tasks + 1))) == "$((tasks - 2)) of $tasks parts valid" ]] ||
      fail_with_jobs "the report ends '$(report_line $((tasks + 1)))'"
    [[ ! -e $work/calls/Rozmowy.XR6 ]] || fail_with_jobs "with parts not valid, Rozmowy.XR6 is joined"
    echo "ok   part 3 cut short and task 7 failing: both reported, nothing joined, exit status $submitted"
    ;;
esac
