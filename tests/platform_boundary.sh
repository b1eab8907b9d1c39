#!/usr/bin/env bash
# Fails when a program directory reaches the terminal, SDL, the file system or
# the environment around the virtual PC in platform/.
set -u
root=${1:-.}
dirs="toolkit help environment compiler editor music soundconv fonts converters vidsel outside definitions runtime"
pattern='#include *<(termios\.h|SDL|fstream|filesystem|cstdio|stdio\.h|dirent\.h|fcntl\.h|unistd\.h|sys/)|\b(fopen|getenv|std::ifstream|std::ofstream|printf|std::cout|std::cerr|system|popen)\('
found=0
for d in $dirs; do
  [ -d "$root/$d" ] || continue
  # tools/ folders hold build-time generators, which run on the build machine.
  hits=$(grep -rnE "$pattern" "$root/$d" --include='*.cpp' --include='*.h' 2>/dev/null | grep -v '/tools/' | grep -v 'boundary: allowed')
  if [ -n "$hits" ]; then
    echo "$hits"
    found=1
  fi
done
if [ $found -ne 0 ]; then
  echo "Programs must use the virtual PC (platform/) for files, terminal and environment."
  exit 1
fi
echo "1 passed, 0 failed"
