# Sourced by the build and test scripts: usable_cores prints how many processors this shell
# may keep busy: those it may run on (nproc), bounded by its control group's processor quota
# (a container given two processors' time on a larger machine counts as two).
usable_cores() {
  local cores quota="" period="" path line mount
  cores=$(nproc)
  while IFS= read -r line; do
    path="${line#*:*:}"
    case "$line" in
      0::*)
        if [ -r "/sys/fs/cgroup$path/cpu.max" ]; then
          read -r quota period < "/sys/fs/cgroup$path/cpu.max"
        fi ;;
      *:cpu:* | *:cpu,*:* | *,cpu:* | *,cpu,*:*)
        for mount in /sys/fs/cgroup/cpu /sys/fs/cgroup/cpu,cpuacct; do
          if [ -z "$quota" ] || [ "$quota" = max ] || [ "$quota" = -1 ]; then
            if [ -r "$mount$path/cpu.cfs_quota_us" ] && [ -r "$mount$path/cpu.cfs_period_us" ]; then
              quota=$(cat "$mount$path/cpu.cfs_quota_us")
              period=$(cat "$mount$path/cpu.cfs_period_us")
            fi
          fi
        done ;;
    esac
    if [ -n "$quota" ] && [ "$quota" != max ] && [ "$quota" != -1 ]; then break; fi
  done < /proc/self/cgroup
  if [[ "$quota" =~ ^[0-9]+$ ]] && [[ "$period" =~ ^[0-9]+$ ]] && [ "$period" -gt 0 ] && [ "$quota" -gt 0 ]; then
    local limit=$(((quota + period - 1) / period))
    [ "$limit" -lt "$cores" ] && cores=$limit
  fi
  echo "$cores"
}
