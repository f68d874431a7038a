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

# marrowen_test(NAME DIR [SECONDS s | SHARDS n] [ALONE filter...] [DEPS ...]): one GoogleTest
# program from every test source of DIR. ctest runs it as a few processes (shards, default 1) side
# by side, each running its share of the tests shuffled: start-up and the leak scan at exit are
# paid once per shard, not once per test. SECONDS is the program's measured time as one process
# (the sum of its tests' times in a run of the whole suite); it gives as many shards as keep each
# near MARROWEN_SHARD_SECONDS, so that shards follow the time the tests take, not their number.
# GoogleTest deals the tests out in turn, so a suite's slow cases spread over the shards. The
# shuffle seed is GoogleTest's own (GTEST_RANDOM_SEED, else the clock); every shard prints it, and
# a failing shard prints the commands that rerun it in the same order and each failed test alone. The tests an ALONE filter selects run the game's whole main,
# which a process runs once: each runs in a process of its own, as a ctest entry of its own.
# With MARROWEN_TEST_EACH_ALONE every test runs in its own process, for chasing a crash.
# With MARROWEN_UNITY the test sources compile in batches (marrowen_batch_tests).
function(marrowen_test name dir)
  cmake_parse_arguments(ARG "" "SHARDS;SECONDS" "DEPS;ALONE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gmock)
  if(MARROWEN_UNITY)
    # Batched once the folder has set its sources' properties (see marrowen_batch_tests).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL marrowen_batch_tests [[${name}]])")
  endif()
  # Test sources are mostly GoogleTest's templates: optimising them doubles their compile time
  # under the sanitizers and gains nothing; the code under test keeps its optimisation.
  if(MARROWEN_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(MARROWEN_TEST_EACH_ALONE)
    # One variable only: the discovered tests' property values cannot carry a list. The test
    # command sets the rest of the environment (scripts/test).
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
    return()
  endif()
  set(shards 1)
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  elseif(ARG_SECONDS)
    math(EXPR shards "(${ARG_SECONDS} + ${MARROWEN_SHARD_SECONDS} - 1) / ${MARROWEN_SHARD_SECONDS}")
  endif()
  set(shard_arguments --gtest_shuffle)
  if(ARG_ALONE)
    list(JOIN ARG_ALONE ":" alone_filter)
    list(APPEND shard_arguments "--gtest_filter=-${alone_filter}")
    # Each such test is a ctest entry of its own: they run side by side, and each has the
    # whole time limit to itself rather than sharing it with the others of its filter. A whole
    # game drawn by the software rasteriser on a loaded machine may take longer than the default.
    foreach(filter ${ARG_ALONE})
      gtest_discover_tests(${name} TEST_FILTER ${filter} TEST_PREFIX "${name}.alone." NO_PRETTY_VALUES
                           DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen" LABELS ${name} TIMEOUT 1200)
    endforeach()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test_name ${name})
    if(shards GREATER 1)
      set(test_name "${name}.${number}of${shards}")
    endif()
    add_test(NAME ${test_name} COMMAND ${name} ${shard_arguments})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      LABELS ${name})
  endforeach()
endfunction()

# marrowen_compile_alone(FILES...): sources of the calling folder kept out of the unity batches,
# each compiled on its own: they define file-local names that another source of their library
# defines too, or open a namespace for the rest of their file with `using namespace`. A test
# source needs this only when a test reads something a batch changes (see tests/CMakeLists.txt).
function(marrowen_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# marrowen_shared_fixture(NAME SOURCE [DEPS ...]): a test helper that several test programs
# compile (their own folder's, and others' through target_sources) is compiled once, as object
# library NAME, which each of those programs links instead (see marrowen_batch_tests).
function(marrowen_shared_fixture name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(source ${source} ABSOLUTE)
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PUBLIC test_support ${ARG_DEPS} GTest::gmock)
  if(MARROWEN_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  set_source_files_properties(${source} PROPERTIES MARROWEN_SHARED_FIXTURE ${name})
endfunction()

# marrowen_batch_tests(NAME): compiles the test sources (*_test.cpp) of test program NAME 32 to a
# batch. Every test source parses the same GoogleTest and GoogleMock headers and its library's
# headers, and instantiates the same templates, which cost more than most tests themselves; a
# batch does so once. (Two batches of 16 battle tests cost 111 s of processor time, one of 32
# 96 s; a batch of 32 needs under 2 GB.) cmake/test_batch.cmake writes each batch and
# keeps the tests of a batch apart. Sources with compile definitions of their own (the paths of
# the built sample) are batched with the sources that have the same definitions, and their batch
# gets those definitions; the batches of sources without any name no absolute path, so that other
# clones share their cache entries. Sources with compile options of their own, helpers that are
# not tests (fixtures) and those marrowen_compile_alone names compile on their own.
function(marrowen_batch_tests name)
  get_target_property(sources ${name} SOURCES)
  set(plain)
  set(group_count 0)
  set(kept)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE)
    get_source_file_property(fixture ${source} MARROWEN_SHARED_FIXTURE)
    if(fixture)
      target_link_libraries(${name} PRIVATE ${fixture})
      continue()
    endif()
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "_test\\.cpp$" AND NOT options AND NOT alone)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(NOT definitions)
        list(APPEND plain ${relative})
      else()
        set(group -1)
        if(group_count GREATER 0)
          math(EXPR last_group "${group_count} - 1")
          foreach(known RANGE ${last_group})
            if(group EQUAL -1 AND "${group_definitions_${known}}" STREQUAL "${definitions}")
              set(group ${known})
            endif()
          endforeach()
        endif()
        if(group EQUAL -1)
          set(group ${group_count})
          set(group_definitions_${group} "${definitions}")
          set(group_sources_${group})
          math(EXPR group_count "${group_count} + 1")
        endif()
        list(APPEND group_sources_${group} ${relative})
      endif()
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(batch_sources)
  set(index 0)
  marrowen_write_test_batches(${name} "${plain}" "")
  if(group_count GREATER 0)
    math(EXPR last_group "${group_count} - 1")
    foreach(group RANGE ${last_group})
      marrowen_write_test_batches(${name} "${group_sources_${group}}" "${group_definitions_${group}}")
    endforeach()
  endif()
  if(batch_sources AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A test class of a batch lies in its source's namespace and derives from a fixture in that
    # source's anonymous namespace, as it did at file scope; GCC warns of it only in an included file.
    set_source_files_properties(${batch_sources} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set_property(TARGET ${name} PROPERTY SOURCES ${kept} ${batch_sources})
endfunction()

# marrowen_write_test_batches(NAME SOURCES DEFINITIONS): the batches of SOURCES (relative to the
# top of the tree), 32 to a batch, numbered on from the caller's `index`; each batch compiles with
# DEFINITIONS. Adds them to the caller's `batch_sources` and moves its `index` on.
function(marrowen_write_test_batches name batched definitions)
  list(SORT batched)
  list(LENGTH batched count)
  set(first 0)
  while(first LESS count)
    list(SUBLIST batched ${first} 32 batch)
    math(EXPR first "${first} + 32")
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches/batch_${index}.cpp)
    list(TRANSFORM batch PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE batch_paths)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DSOURCES=${batch}"
              -P ${CMAKE_SOURCE_DIR}/cmake/test_batch.cmake
      DEPENDS ${batch_paths} ${CMAKE_SOURCE_DIR}/cmake/test_batch.cmake
      VERBATIM)
    if(NOT "${definitions}" STREQUAL "")
      set_source_files_properties(${output} PROPERTIES COMPILE_DEFINITIONS "${definitions}")
    endif()
    list(APPEND batch_sources ${output})
    math(EXPR index "${index} + 1")
  endwhile()
  set(batch_sources ${batch_sources} PARENT_SCOPE)
  set(index ${index} PARENT_SCOPE)
endfunction()
