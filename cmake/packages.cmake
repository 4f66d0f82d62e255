# The agent's packages, built on demand from this build's agent and never by default:
#   cmake --build --preset linux-release --target deb     -> build/linux-release/packages/
#   cmake --build --preset windows-release --target msi   -> build/windows-release/packages/
if(WIN32)
  add_custom_target(msi
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/build-msi.sh
      $<TARGET_FILE:tarnview> ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/packages
    DEPENDS tarnview
    VERBATIM)
else()
  add_custom_target(deb
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/linux/build-deb.sh
      $<TARGET_FILE:tarnview> ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/packages
    DEPENDS tarnview
    VERBATIM)
endif()
