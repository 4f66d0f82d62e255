# How a build to ship is compiled and linked: small, and quick to start.
#   -O2 instead of -O3: a smaller executable; the agent's time goes to system calls, not to code
#   that more inlining would speed up (bench/README.md).
#   Function and data sections with --gc-sections: the linker drops code nothing calls.
#   -Wl,-O1,--as-needed,--hash-style=gnu: no library that nothing uses, and quick symbol lookup.
if(NOT TARNVIEW_RELEASE)
  return()
endif()
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -Wl,-O1)
if(NOT WIN32)
  add_link_options(-Wl,--as-needed -Wl,--hash-style=gnu)
endif()
