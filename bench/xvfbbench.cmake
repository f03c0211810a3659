# A view benchmark meant for a real window: the program NAME_run and the
# script NAME that starts a virtual X server and runs it there.
function(zmo_xvfb_bench name)
  add_executable(${name}_run ${ARGN})
  target_include_directories(${name}_run PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_run PRIVATE zmo_appshell zmo_qml zmo_qmlplugin Qt6::Gui Qt6::Qml Qt6::Quick)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_${name}
    CONTENT "#!/usr/bin/env bash\nexec bash ${PROJECT_SOURCE_DIR}/bench/xvfbrun.sh $<TARGET_FILE:${name}_run> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
