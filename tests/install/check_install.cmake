# Installs the build into a fresh prefix and checks that both programs land in its bin folder
# with the defaults file each finds beside itself at a first start, as the build wrote it.
# Arguments: BUILD_DIR, PREFIX, BINDIR, OSCILAN and VANTREL (the built programs).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
foreach(program ${OSCILAN} ${VANTREL})
  get_filename_component(name "${program}" NAME)
  get_filename_component(folder "${program}" DIRECTORY)
  set(installed "${PREFIX}/${BINDIR}")
  if(NOT EXISTS "${installed}/${name}")
    message(FATAL_ERROR "${name} is not installed in ${installed}")
  endif()
  if(NOT EXISTS "${installed}/${name}Defaults.sav")
    message(FATAL_ERROR "${name}Defaults.sav is not installed beside ${name}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${folder}/${name}Defaults.sav"
                          "${installed}/${name}Defaults.sav" RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "the installed ${name}Defaults.sav is not the one the build wrote")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
