#!/usr/bin/env bash
# The README's entry points as the first command on a fresh machine: nothing but a shell and make
# on the PATH until `make deps` has run. Here deps is a stand-in that "installs" cmake, ctest and
# xvfb-run by writing them into the PATH, so a target that looks a tool up before deps fails, and
# `make test` must pick up the xvfb-run that appeared while it ran.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bin="$work/bin"
# The build folder that cmake would make.
mkdir -p "$bin" "$work/tree/scripts" "$work/tree/build/default"
for tool in bash sh make nproc; do
  path=$(command -v "$tool") || fail "this machine has no $tool"
  ln -s "$path" "$bin/$tool"
done
cp "$source_dir/Makefile" "$work/tree/"
cp "$source_dir/scripts/with-display.sh" "$work/tree/scripts/"

# Each stand-in writes one line to the record with shell built-ins, as the PATH holds nothing else;
# the installing stand-in reaches chmod by its full path.
chmod_path=$(command -v chmod)
cat > "$work/tree/scripts/deps.sh" <<STUB
#!/usr/bin/env bash
echo deps >> "$work/record"
for tool in cmake ctest; do
  printf '#!/usr/bin/env bash\necho "%s \$* display=\${WF_STUB_DISPLAY:-none}" >> "$work/record"\n' "\$tool" > "$bin/\$tool"
done
printf '#!/usr/bin/env bash\nwhile [ "\${1#-}" != "\$1" ]; do [ "\$1" = -s ] && shift; shift; done\nWF_STUB_DISPLAY=xvfb exec "\$@"\n' > "$bin/xvfb-run"
"$chmod_path" +x "$bin/cmake" "$bin/ctest" "$bin/xvfb-run"
STUB
for script in run-bench demo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >> "%s/record"\n' "$script" "$work" > "$work/tree/scripts/$script.sh"
done
chmod +x "$work/tree/scripts/"*.sh

for target in test bench demo; do
  rm -f "$work/record" "$bin/cmake" "$bin/ctest" "$bin/xvfb-run"
  env -i HOME="$work" PATH="$bin" make -s -C "$work/tree" "$target" > "$work/out" 2>&1 ||
    { cat "$work/out" >&2; fail "make $target on a fresh machine"; }
  first=$(head -n 1 "$work/record")
  [ "$first" = deps ] || fail "make $target: the first step was \"$first\", not deps"
done

# The last `make test`: ctest ran under the virtual display that deps installed.
rm -f "$work/record" "$bin/cmake" "$bin/ctest" "$bin/xvfb-run"
env -i HOME="$work" PATH="$bin" make -s -C "$work/tree" test > "$work/out" 2>&1 || { cat "$work/out" >&2; fail "make test"; }
grep -q '^ctest .* display=xvfb$' "$work/record" || { cat "$work/record" >&2; fail "ctest did not run under xvfb-run"; }

# With a display of its own the tests use it.
rm -f "$work/record" "$bin/cmake" "$bin/ctest" "$bin/xvfb-run"
env -i HOME="$work" PATH="$bin" DISPLAY=:7 make -s -C "$work/tree" test > "$work/out" 2>&1 || { cat "$work/out" >&2; fail "make test with a display"; }
grep -q '^ctest .* display=none$' "$work/record" || { cat "$work/record" >&2; fail "ctest ran under xvfb-run although there was a display"; }
echo "fresh machine: make test, bench and demo each run deps first; tests get a display"
