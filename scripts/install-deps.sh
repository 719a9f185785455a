#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# skipping those already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libqt6sql6-sqlite libsqlite3-dev libqt6sql6-psql libpq-dev libssl-dev
  postgresql postgresql-common
  libgtest-dev libgmock-dev libbenchmark-dev
  libqcustomplot-dev libqcustomplot2.1-qt6 qt6-l10n-tools
  poppler-utils xvfb xauth openbox xdotool x11-utils imagemagick desktop-file-utils libqt6svg6 appstream lintian
  clang libclang-rt-14-dev
  # llvm-symbolizer: clang's sanitizers name a stack's functions through it,
  # and the leak suppressions match those names.
  llvm
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
