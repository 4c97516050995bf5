# Installs the Debian packages the build and the tests need, when missing.
# Sourced by ./run and ./test.

PLCMGMT_PACKAGES=(
  cmake make g++ pkg-config
  libpcap-dev libssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  iproute2 tcpdump xxd
  # tesso-utility: Qt 6 Widgets (X11 and Wayland), a font for its pictures,
  # and a virtual display for its screenshots.
  qt6-base-dev qt6-wayland fonts-dejavu-core xvfb xauth
)

ensure_packages() {
  local missing=()
  local package
  for package in "${PLCMGMT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "installing ${missing[*]} needs root or sudo" >&2; return 1; }
    sudo=(sudo)
  fi
  echo "installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
