#!/usr/bin/env bash
# scripts/setup on a machine where another install holds the package manager's lock at first: it
# waits and installs what is missing instead of failing. apt-get, dpkg-query, sudo, npm and sleep
# are stand-ins on the path; the setup script runs from a copy, so the checkout stays untouched.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/repo/scripts"
cp "$source_dir/scripts/setup" "$work/repo/scripts/setup"

# Every package is installed but cmake. A plain shell: the script asks once per package.
cat > "$work/bin/dpkg-query" <<'SH'
#!/bin/sh
for package; do :; done
[ "$package" = cmake ] || printf 'install ok installed'
SH
# The first call finds the lists' lock held, as apt-get reports it; later calls succeed.
cat > "$work/bin/apt-get" <<SH
#!/usr/bin/env bash
echo "\$*" >> "$work/apt-calls"
if [ ! -e "$work/lock-seen" ]; then
  touch "$work/lock-seen"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
SH
printf '#!/usr/bin/env bash\nexec "$@"\n' > "$work/bin/sudo"
printf '#!/usr/bin/env bash\nexit 0\n' > "$work/bin/npm"
# The pause between tries is noted among the apt-get calls instead of taken.
printf '#!/usr/bin/env bash\necho "sleep $*" >> "%s/apt-calls"\n' "$work" > "$work/bin/sleep"
chmod +x "$work/bin/"*

output=$(PATH="$work/bin:$PATH" "$work/repo/scripts/setup" 2>&1) || {
  echo "setup failed while the lock was held:"
  echo "$output"
  exit 1
}
grep -q "waiting for it" <<<"$output" || { echo "no word of the wait: $output"; exit 1; }
calls=$(grep -c . "$work/apt-calls")
first=$(sed -n 1p "$work/apt-calls")
pause=$(sed -n 2p "$work/apt-calls")
second=$(sed -n 3p "$work/apt-calls")
third=$(sed -n 4p "$work/apt-calls")
[ "$calls" = 4 ] || { echo "apt-get and the pause ran $calls times:"; cat "$work/apt-calls"; exit 1; }
[[ $first == *update* && $second == *update* ]] || { echo "the lists were not read again"; exit 1; }
[[ $pause == "sleep "[1-9]* ]] || { echo "no pause before the second try: $pause"; exit 1; }
[[ $third == *install* && $third == *" cmake"* ]] || { echo "cmake was not installed: $third"; exit 1; }
echo "setup waited for the lock and installed cmake"
