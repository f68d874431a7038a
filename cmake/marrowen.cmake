# marrowen_library(NAME DIRS [DEPS ...]): one static library from every source file of DIRS
# (one folder, or a list of folders that call each other and so cannot stand apart).
# With MARROWEN_UNITY the sources compile 16 to a batch: the headers they share are parsed once
# per batch, which saves over a third of the libraries' compile time.
# A folder without sources yet becomes an interface library, so the tree always configures.
function(marrowen_library name dirs)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(sources)
  foreach(dir ${dirs})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(MARROWEN_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# marrowen_test(NAME DIR [DEPS ...]): one GoogleTest program from every test source of DIR.
function(marrowen_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gmock)
  # Test sources are mostly GoogleTest's templates: optimising them doubles their compile time
  # under the sanitizers and gains nothing; the code under test keeps its optimisation.
  if(MARROWEN_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # One variable only: the discovered tests' property values cannot carry a list. The test
  # command sets the rest of the environment (scripts/test).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endfunction()

# marrowen_compile_alone(FILES...): sources of the calling folder kept out of the unity batches,
# each compiled on its own: they define file-local names that another source of their library
# defines too, or open a namespace for the rest of their file with `using namespace`.
function(marrowen_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
