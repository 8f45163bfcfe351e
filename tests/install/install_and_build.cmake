# cmake -DBUILD_DIR=... -DWORK_DIR=... -DEXAMPLE_DIR=... -DHEADERS_DIR=...
#       -DGENERATOR=... -DCXX_COMPILER=... [-DCXX_FLAGS=...] -P install_and_build.cmake
# Installs BUILD_DIR into WORK_DIR/prefix, builds the projects EXAMPLE_DIR and
# HEADERS_DIR against that prefix alone, checks that they load the installed
# libraries and runs them.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${result}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect text expected)
  if(NOT text STREQUAL expected)
    message(FATAL_ERROR "printed:\n${text}\nexpected:\n${expected}")
  endif()
endfunction()

# Builds the project in source into WORK_DIR/name; sets program to its executable.
function(build_against_prefix name source)
  set(binary ${WORK_DIR}/${name})
  run(${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  run(${CMAKE_COMMAND} --build ${binary})
  set(program ${binary}/${name})
  # The program finds the installed libraries, not those of the build tree.
  file(READ_ELF ${program} RUNPATH runpath RPATH rpath)
  if(NOT "${runpath}${rpath}" STREQUAL "${prefix}/lib/tarno")
    message(FATAL_ERROR "${program} looks for libraries in ${runpath}${rpath}")
  endif()
  set(program ${program} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

build_against_prefix(every_header ${HEADERS_DIR})
run(${program})
expect("${output}" "${prefix}/lib/tarno/bin|N0000000|Unrefrnc|not available\n")

build_against_prefix(build_network ${EXAMPLE_DIR})
run(${program} ${prefix}/lib/tarno/bin ${WORK_DIR}/case.tri)
file(READ ${EXAMPLE_DIR}/build_network.out expected)
expect("${output}" "${expected}")
