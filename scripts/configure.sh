# shellcheck shell=bash
# The one configuration of build/, sourced by run.sh, test.sh and screenshots.sh: all of them
# pass the same compile flags, so that running one after another builds the tree once. Extra
# arguments only switch on more targets (tests, benchmarks), which leaves built objects alone.
configure_build() {
  cmake -S . -B build -DTALVO_WERROR=ON "$@" >/dev/null
}
