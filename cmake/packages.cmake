# The agent's packages, built on demand from this build's agent and never by default:
#   cmake --build --preset linux-release --target deb     -> build/linux-release/packages/
#   cmake --build --preset windows-release --target msi   -> build/windows-release/packages/
function(tarnview_package target script)
  add_custom_target(${target}
    COMMAND ${script} $<TARGET_FILE:tarnview> ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/packages
    DEPENDS tarnview
    VERBATIM)
endfunction()

if(WIN32)
  tarnview_package(msi ${CMAKE_SOURCE_DIR}/packaging/windows/build-msi.sh)
else()
  tarnview_package(deb ${CMAKE_SOURCE_DIR}/packaging/linux/build-deb.sh)
endif()
