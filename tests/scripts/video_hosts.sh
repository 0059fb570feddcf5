#!/usr/bin/env bash
# scripts/video --hosts: segments rendered on other machines through ssh. The other machines are
# sshd servers started here on 127.0.0.1, each with a folder of its own as its home, and a
# throwaway key: "good" renders as any machine would, "short" has an ffmpeg that cuts what it
# encodes (its segments come back short), "down" does not answer at all.
# Usage: bash tests/scripts/video_hosts.sh SRC_DIR BUILD_DIR   (exit 77: sshd cannot run here)
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
. "$src/tests/scripts/support/video.sh"

sshd=$(command -v sshd || echo /usr/sbin/sshd)
if [ ! -x "$sshd" ] || ! command -v ssh >/dev/null || ! command -v parallel >/dev/null; then
  echo "SKIP: sshd, ssh or parallel is not installed"
  exit 77
fi
# sshd insists on its privilege separation folder, which only its package service makes.
[ -d /run/sshd ] || mkdir -p /run/sshd 2>/dev/null || { echo "SKIP: no /run/sshd for sshd"; exit 77; }

keys=$scratch/keys
mkdir -p "$keys"
ssh-keygen -q -t ed25519 -N '' -f "$keys/host" -C "veld test host"
ssh-keygen -q -t ed25519 -N '' -f "$keys/user" -C "veld test user"
cp "$keys/user.pub" "$keys/authorized_keys"

# The machine with a faulty encoder: every segment it makes comes back with 5 frames.
shim=$scratch/short-bin
mkdir -p "$shim"
cat >"$shim/ffmpeg" <<'EOF'
#!/bin/sh
/usr/bin/ffmpeg "$@" || exit
for output; do :; done
output=${output#file:}
case $output in
  *.part) /usr/bin/ffmpeg -v error -y -i "$output" -c copy -frames:v 5 -f mp4 "$output.cut" && mv "$output.cut" "$output" ;;
esac
EOF
chmod +x "$shim/ffmpeg"

sshd_pids=()
cleanup_more() {
  local pid
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2>/dev/null; done
}
ssh_config=$scratch/ssh_config
: >"$ssh_config"
start_machine() {  # name, PATH there: an sshd on a free high port, its home in $scratch/NAME
  local name=$1 path=$2 port try
  mkdir -p "$scratch/$name"
  for ((try = 0; try < 20; try++)); do
    port=$((20000 + RANDOM % 40000))
    cat >"$scratch/$name.sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $keys/host
PidFile $scratch/$name.pid
AuthorizedKeysFile $keys/authorized_keys
AllowUsers $(id -un)
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
# The folder stands for the other machine: sessions start and keep their files there.
SetEnv HOME=$scratch/$name PATH=$path
ForceCommand cd "\$HOME" && exec "\$SHELL" -c "\$SSH_ORIGINAL_COMMAND"
EOF
    "$sshd" -D -e -f "$scratch/$name.sshd_config" 2>"$scratch/$name.sshd.log" &
    local pid=$!
    cat >>"$ssh_config" <<EOF
Host $name
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $keys/user
  IdentitiesOnly yes
  BatchMode yes
  ConnectTimeout 5
  StrictHostKeyChecking no
  UserKnownHostsFile $scratch/known_hosts
  LogLevel ERROR
EOF
    local i
    for ((i = 0; i < 50; i++)); do
      ssh -F "$ssh_config" "$name" true 2>/dev/null && { sshd_pids+=("$pid"); return 0; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    sed -i "/^Host $name\$/,\$d" "$ssh_config"
    grep -q 'Address already in use' "$scratch/$name.sshd.log" || break
  done
  echo "SKIP: sshd cannot run here: $(cat "$scratch/$name.sshd.log")"
  exit 77
}
start_machine good /usr/bin:/bin
start_machine short "$shim:/usr/bin:/bin"
# Nothing listens on the port the last failed search left free: take one of the config's own.
cat >>"$ssh_config" <<EOF
Host down
  HostName 127.0.0.1
  Port 1
  User $(id -un)
  IdentityFile $keys/user
  BatchMode yes
  ConnectTimeout 5
  StrictHostKeyChecking no
  UserKnownHostsFile $scratch/known_hosts
EOF

data=$scratch/data
make_data "$data" 2.0
out=$scratch/out
mkdir -p "$out"
hosts() {  # machines: a hosts file in GNU parallel's sshlogin format
  local machine file=$scratch/hosts-$(echo "$@" | tr ' ' -)
  { echo "# machines for the test"; for machine; do echo "2/ssh -F $ssh_config $machine"; done; } >"$file"
  echo "$file"
}

# --- All segments on another machine: the video is whole, and the machine keeps nothing.
if run good --data "$data" --jobs 0 --hosts "$(hosts good)" --segment 20 "$out/good.mp4" 640x480; then
  check_video good "$out/good.mp4" 50 25 2000 "0 20 40"
  [ -z "$(ls -A "$scratch/good")" ] || fail "good: the other machine kept $(ls -A "$scratch/good")"
  grep -q 'Accepted publickey' "$scratch/good.sshd.log" || fail "good: nothing went through sshd"
else
  fail "good: the video command failed: $(tail -5 "$scratch/good.log")"
fi
no_leftovers good "$out"

# --- A machine that is down is left out with a message; the others do its share.
if run down-good --data "$data" --jobs 0 --hosts "$(hosts down good)" --segment 20 "$out/down.mp4" 640x480; then
  check_video down-good "$out/down.mp4" 50 25 2000 "0 20 40"
  grep -q 'leaving out .*down' "$scratch/down-good.log" || fail "down-good: no message about the machine that is down"
else
  fail "down-good: the video command failed: $(tail -5 "$scratch/down-good.log")"
fi
no_leftovers down-good "$out"

# --- Segments that come back short are found, and rendered again on another machine.
if run short-good --data "$data" --jobs 0 --hosts "$(hosts short good)" --segment 10 "$out/short.mp4" 640x480; then
  check_video short-good "$out/short.mp4" 50 25 2000 "0 10 20 30 40"
  grep -q 'came back broken (width,height,frames: 640,480,5; expected 640,480,10)' "$scratch/short-good.log" ||
    fail "short-good: the short segments were not reported"
  grep -q 'rendering [0-9]* segments again' "$scratch/short-good.log" || fail "short-good: nothing rendered again"
else
  fail "short-good: the video command failed: $(tail -5 "$scratch/short-good.log")"
fi
no_leftovers short-good "$out"

# --- A machine whose first connection has ssh warn on stderr (its host key added to a new
# known_hosts) renders as any other. A run interrupted while frames are on it leaves nothing
# there, and the rerun uses what came back.
echo "2/ssh -F $ssh_config -o LogLevel=INFO -o UserKnownHostsFile=$scratch/new_known_hosts good" >"$scratch/hosts-warn"
start_video warn --data "$data" --jobs 0 --hosts "$scratch/hosts-warn" --segment 10 "$out/warn.mp4" 640x480
if wait_for warn "compgen -G '$scratch/good/.veld-video-*/.frames-*/vop*.bmp' >/dev/null"; then
  stop_video warn INT
  [ -s "$scratch/new_known_hosts" ] || fail "warn: ssh added no host key, so it had nothing to warn about"
  [ -z "$(ls -A "$scratch/good")" ] || fail "warn: the interrupted run left $(find "$scratch/good" | head -5) on the machine"
  if run warn-again --data "$data" --jobs 0 --hosts "$scratch/hosts-warn" --segment 10 "$out/warn.mp4" 640x480; then
    check_video warn "$out/warn.mp4" 50 25 2000 "0 10 20 30 40"
    [ -z "$(ls -A "$scratch/good")" ] || fail "warn: the machine kept $(ls -A "$scratch/good")"
  else
    fail "warn: the rerun failed: $(tail -5 "$scratch/warn-again.log")"
  fi
  no_leftovers warn "$out"
fi

# --- No machine to render on, or only a faulty one: a clear message and nothing written.
while IFS='|' read -r name machines expect; do
  dir=$scratch/bad-$name
  mkdir -p "$dir"
  echo old >"$dir/v.mp4"
  # shellcheck disable=SC2086  # a list of machines
  if run "bad-$name" --data "$data" --jobs 0 --hosts "$(hosts $machines)" --segment 25 "$dir/v.mp4" 640x480; then
    fail "$name: succeeded"
  fi
  grep -q -- "$expect" "$scratch/bad-$name.log" || fail "$name: no message matching '$expect': $(cat "$scratch/bad-$name.log")"
  [ "$(cat "$dir/v.mp4")" = old ] || fail "$name: the existing output file was changed"
  no_leftovers "bad-$name" "$dir"
done <<'TABLE'
down|down|no machine of .* can render; no video was written
short|short|segments kept coming back broken; no video was written
TABLE

finish
