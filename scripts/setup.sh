#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, when they are missing.
# Packages named as arguments are checked and installed with them.
# When another process holds the package manager (a fresh machine runs its
# own updates right after boot) it waits, at most KT_APT_LOCK_WAIT seconds
# (300 unless set) in all, and says what it waits for.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcjson-dev libhidapi-dev libudev-dev
    qt6-base-dev qt6-svg-dev libgl-dev
    fonts-liberation2 fonts-noto-cjk
    clang libclang-rt-14-dev
    iputils-ping
    xvfb xdotool x11-xserver-utils x11-utils libxcb-xkb-dev openbox jwm xclip x11-xkb-utils
    qt6-wayland weston xwayland qt6-base-private-dev libwayland-dev wayland-protocols sway
    qt6-translations-l10n
    "$@"
)

# One query for all.  It fails when one of them is unknown or not
# installed, and lists only what it knows.
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
    awk '/ ok installed$/ { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi

lock_wait=${KT_APT_LOCK_WAIT:-300}
deadline=$((SECONDS + lock_wait))
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# Who holds one of the package manager's locks, as "NAME (process PID)
# holds LOCK"; nothing while all are free.
lock_holder() {
    local lock major minor inode id pid name
    for lock in "${locks[@]}"; do
        [[ -e $lock ]] || continue
        read -r major minor inode < <(stat -c '%Hd %Ld %i' "$lock")
        # /proc/locks: "N: POSIX ADVISORY WRITE PID MAJ:MIN:INODE START END",
        # the device's numbers in hex; a process waiting for a lock has "->"
        # after the N.  The device matters: another file system's file may
        # have the same inode number.
        id=$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")
        pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)
        if [[ -n $pid ]]; then
            name=$(cat "/proc/$pid/comm" 2>/dev/null || echo "another process")
            echo "$name (process $pid) holds $lock"
            return
        fi
    done
}

# Waits, within the bound, until no other process holds the package manager.
wait_for_package_manager() {
    local holder shown=""
    while holder=$(lock_holder) && [[ -n $holder ]]; do
        if ((SECONDS >= deadline)); then
            echo "setup: gave up after waiting ${lock_wait} s for the package manager: $holder." \
                "Run scripts/setup.sh again once it has finished." >&2
            exit 1
        fi
        if [[ $holder != "$shown" ]]; then
            echo "waiting for the package manager (at most $((deadline - SECONDS)) s more): $holder"
            shown=$holder
        fi
        sleep 2
    done
}

# apt-get once the package manager is free.  The lock may be taken between
# the look and apt-get's own start: apt-get waits for dpkg's lock itself, and
# a run that failed while another process holds a lock is made again.
apt_get() {
    local status
    while :; do
        wait_for_package_manager
        if $sudo env DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 1)) "$@"; then
            return 0
        else
            status=$?
        fi
        [[ -n $(lock_holder) ]] || return "$status"
    done
}

echo "installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
