#!/usr/bin/env bash
# Installs the Debian packages the project needs, and only those that are
# missing, without questions. Safe to run again and again.
# `setup.sh fuzz` adds clang and its libFuzzer runtime for scripts/fuzz.sh; `setup.sh docs` adds
# optipng for the level pictures (scripts/level-pictures.sh; tiled is installed anyway).
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config git
  # window, input, renderer, images, TrueType, audio
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  # contact detection, database, JSON, XML, compression, HTTP, packages
  libbox2d-dev libsqlitecpp-dev libsqlite3-dev rapidjson-dev libpugixml-dev zlib1g-dev
  libcurl4-openssl-dev libzip-dev
  # the Java host
  openjdk-17-jdk-headless
  # content build
  librsvg2-bin sox libsox-fmt-all python3
  # the reference game-services server: HTTP, PostgreSQL client, token hashing,
  # and the PostgreSQL cluster its storage tests start
  libcpp-httplib-dev libpqxx-dev libssl-dev postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth tiled sqlite3
  # free fonts behind the TrueType names
  fonts-dejavu-core fonts-liberation
)
if [ "${1:-}" = fuzz ]; then
  # clang with the sanitizer and libFuzzer runtimes of the same version
  PACKAGES+=(clang libclang-rt-dev)
fi
if [ "${1:-}" = docs ]; then
  PACKAGES+=(optipng)
fi

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
