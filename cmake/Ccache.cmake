# Route compiles through ccache when it is installed. BASEDIR + NOHASHDIR make the
# cache hit from any fresh clone, whatever folder it lands in.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(_launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER   ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
