# Third-party libraries, all installed by scripts/setup.sh; nothing is vendored.
add_library(tarnview_deps INTERFACE)

find_path(NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# The header-only JSON library comes from the host; a folder of its own keeps the host's other
# headers out of the cross build.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${NLOHMANN_JSON_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(tarnview_deps SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/json-include)

if(WIN32)
  set(TARNVIEW_SODIUM_PREFIX "/var/cache/tarnview/libsodium-mingw" CACHE PATH "libsodium cross-built for Windows")
  if(NOT EXISTS ${TARNVIEW_SODIUM_PREFIX}/lib/libsodium.a)
    message(FATAL_ERROR "libsodium for Windows not found in ${TARNVIEW_SODIUM_PREFIX}; run scripts/setup.sh")
  endif()
  target_include_directories(tarnview_deps SYSTEM INTERFACE ${TARNVIEW_SODIUM_PREFIX}/include)
  target_compile_definitions(tarnview_deps INTERFACE SODIUM_STATIC)
  # zlib's static archive by its full name: a plain -lz takes the import library, and the
  # executable would need zlib1.dll. Its header is in the cross compiler's own include folder.
  find_library(TARNVIEW_ZLIB_STATIC NAMES libz.a REQUIRED)
  target_link_libraries(tarnview_deps INTERFACE ${TARNVIEW_SODIUM_PREFIX}/lib/libsodium.a
    ${TARNVIEW_ZLIB_STATIC} winhttp bcrypt advapi32 iphlpapi ws2_32 psapi wtsapi32 userenv shell32 ole32 netapi32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  find_package(CURL REQUIRED)
  find_package(Threads REQUIRED)
  find_package(ZLIB REQUIRED)
  # libcurl's headers only: the HTTP client opens the library itself at its first request.
  target_include_directories(tarnview_deps SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
  target_link_libraries(tarnview_deps INTERFACE PkgConfig::SODIUM ZLIB::ZLIB Threads::Threads
    ${CMAKE_DL_LIBS})
endif()

# GoogleTest from Debian's source package, built with this target's compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
