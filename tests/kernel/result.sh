#!/bin/sh
# One kernel scenario's result, as the virtual machine left it:
#   result.sh JOB_DIR SCENARIO
# Prints the scenario's log; exits 0 only when it passed.
job=$1
name=$2
if [ -e "$job/results/VM-FAILED" ]; then
    echo "the virtual machine did not run: $(cat "$job/results/VM-FAILED")"
    exit 1
fi
if [ ! -e "$job/results/$name.result" ]; then
    echo "no result for $name: the guest did not run it (see $job/console.log)"
    exit 1
fi
cat "$job/results/$name.log"
result=$(cat "$job/results/$name.result")
echo "$name: $result"
case $result in
pass*) exit 0 ;;
*) exit 1 ;;
esac
