#!/bin/bash
# Many golden play-throughs at once, to measure how often a rare fault shows and under what.
#
#   scripts/stress_play_through.sh [-n RUNS] [-b BUILD] [-o FOLDER] [-c CPUS] [-s SETTINGS] [-w WRAPPER] [VAR=VALUE ...]
#
# Each run gets its own folder under FOLDER (default build/stress): its documents, its settings,
# its runtime folder and its working folder, with a hard link of play_through_check and a link to
# the data set beside it (the program reads its data beside itself). Core dumps are kept there
# when the kernel writes them to the working folder (/proc/sys/kernel/core_pattern "core").
# VAR=VALUE pairs reach every run's environment (LD_PRELOAD, MALLOC_PERTURB_ ...); SETTINGS is a
# settings.reg every run starts with (SoundMode=dword:00000001 turns the sound threads off);
# WRAPPER runs before the program (valgrind ...). Prints one line per run and a tally.
set -u
runs=12
build=build
out=
cpus=4-14
settings=
wrapper=
while getopts "n:b:o:c:s:w:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    c) cpus=$OPTARG ;;
    s) settings=$(realpath "$OPTARG") ;;
    w) wrapper=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=$(realpath "$build")
out=$(realpath -m "${out:-$build/stress}")
if [ ! -x "$build/play_through_check" ] || [ ! -d "$build/data" ]; then
    echo "no $build/play_through_check or $build/data: build play_through_check and data first" >&2
    exit 2
fi
mkdir -p "$out"

one() {
    local d=$out/run$1
    rm -rf "$d"
    mkdir -p "$d/doc/VarnikOstrel/Qorvu/LOG" "$d/doc/config"
    ln -s "$build/data" "$d/data"
    ln -f "$build/play_through_check" "$d/play_through_check" 2>/dev/null || cp "$build/play_through_check" "$d/"
    [ -n "$settings" ] && cp "$settings" "$d/doc/config/settings.reg"
    (
        cd "$d" || exit 1
        ulimit -c unlimited
        local start=$SECONDS
        # shellcheck disable=SC2086
        env QORVU_HOST=headless QORVU_DOCUMENTS="$d/doc" QORVU_CONFIG_DIR="$d/doc/config" XDG_RUNTIME_DIR="$d/doc" "${@:2}" \
            taskset -c "$cpus" $wrapper ./play_through_check >out.txt 2>err.txt
        echo "run$1 rc=$? secs=$((SECONDS - start))" >rc.txt
    )
}

for i in $(seq 1 "$runs"); do
    one "$i" "$@" &
done
wait
passed=0
for i in $(seq 1 "$runs"); do
    d=$out/run$i
    line=$(cat "$d/rc.txt")
    case $line in *" rc=0 "*) passed=$((passed + 1)) ;; esac
    extra=$(grep -m1 -E 'FAILED|memory:|terminate|Assertion' "$d/out.txt" "$d/err.txt" 2>/dev/null | cut -c1-160)
    echo "$line ${extra}"
done
echo "$passed passed, $((runs - passed)) failed"
