# The agent's packages, built on demand from this build's agent and never by default:
#   cmake --build --preset linux-release --target deb     -> build/linux-release/packages/
if(NOT WIN32)
  add_custom_target(deb
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/linux/build-deb.sh
      $<TARGET_FILE:tarnview> ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/packages
    DEPENDS tarnview
    VERBATIM)
endif()
