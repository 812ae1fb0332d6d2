# shellcheck shell=bash
# The one configuration of build/, sourced by run.sh, test.sh and screenshots.sh: all of them
# pass the same compile flags, so that running one after another builds the tree once. Extra
# arguments only switch on more targets (tests, benchmarks), which leaves built objects alone.
# The optimized build keeps line tables and function names (-g1), enough for backtraces and
# profiles, rather than full debug information, which takes a sixth longer to build; configure a
# Debug build of your own to step through the code.
configure_build() {
  cmake -S . -B build -DTALVO_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@" >/dev/null
}
