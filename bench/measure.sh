# Sourced by the whole-process benchmark scripts. Needs $work (a scratch
# folder) and $runs.
#
# measure COMMAND...: the median seconds and the largest peak MB of COMMAND
# run $runs times, as "SECONDS MB"; stops the script when a run fails.
measure() {
    i=0
    : > "$work/times"
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -f "%e %M" -o "$work/one" "$@" > /dev/null 2> "$work/err" || {
            echo "failed: $*" >&2
            cat "$work/err" >&2
            exit 1
        }
        cat "$work/one" >> "$work/times"
        i=$((i + 1))
    done
    sort -n "$work/times" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { printf "%.2f %.0f", t[int((NR + 1) / 2)], m / 1024 }'
}
