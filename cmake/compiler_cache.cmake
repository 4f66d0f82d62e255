# Compiles through ccache when it is installed (scripts/setup.sh installs it). Paths are hashed
# relative to the source tree and the build directory is left out of the hash, so a fresh clone
# anywhere reuses what an earlier build compiled. The precompiled GoogleTest header needs the
# pch_defines and time_macros sloppiness ccache documents for it, and the two file-time ones let
# a header written moments before a compile (the precompiled one) be looked up directly. The
# hash still covers each source, every header it includes and the command line.
find_program(TARNVIEW_CCACHE ccache)
if(TARNVIEW_CCACHE)
  set(tarnview_launcher ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${TARNVIEW_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${tarnview_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tarnview_launcher})
endif()
