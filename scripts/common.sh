# Shared by the build and test scripts: where things go and how CMake is called.
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

# configure <build dir> <build type> [extra cmake args...]
configure() {
    local dir="$1" type="$2"; shift 2
    cmake -S "$repo" -B "$repo/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
}

step() { printf '\n==== %s\n' "$*"; }
