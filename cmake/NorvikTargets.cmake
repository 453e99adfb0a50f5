# Helpers that keep every library and test suite declared the same way.
# Sources are collected from the folder, so adding a file needs no edit here.

# Every target may be built as a unity build (CMAKE_UNITY_BUILD, set by the
# test preset): its sources are compiled in batches, so the heavy headers are
# read once per batch instead of once per file. Names at file scope (also in
# anonymous namespaces) must therefore be unique within a target. Sources that
# include both the engine's storage headers and the dataset layer's (each has
# its own index definition class) are named under SEPARATE and compiled alone.

# Files per batch in the targets that precompile Qt's headers.
set(NORVIK_QT_UNITY_BATCH_SIZE 32)

# The test programs' own sources leave out the undefined-behaviour checks of
# every pointer use (null, alignment, pointer overflow, dynamic type): in
# GoogleTest's expanded macros they make a third of the build's compile time
# and check test code only. The libraries under test keep every check.
set(NORVIK_TEST_SOURCE_OPTIONS "")
if(NORVIK_SANITIZE)
  set(NORVIK_TEST_SOURCE_OPTIONS -fno-sanitize=alignment,null,pointer-overflow,vptr)
endif()

# The libraries named OPTIMISE (the table engine, the SQL layer, the dataset
# layer and the core types beneath them) run under nearly every test, and
# unoptimised under the sanitizers they took about half of the tests' time
# in calls that optimisation inlines. In the sanitized build they are
# compiled at -O1 (the level the address sanitizer is meant to run at; it
# keeps every check), which costs them about twice their compile time and
# halves the engine-bound suites. Everything else stays unoptimised, which
# compiles fastest. Other builds keep their own optimisation.
macro(norvik_apply_optimise target)
  if(ARG_OPTIMISE AND NORVIK_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endmacro()

# The precompiled headers and unity settings of both helpers below. A macro,
# so that it reads the caller's parsed ARG_PCH and ARG_SEPARATE.
macro(norvik_apply_build_options target)
  if(ARG_PCH)
    norvik_precompile(${target} "${ARG_PCH}")
    # Reading Qt's precompiled header costs each compiled file some seconds
    # (a few hundred megabytes mapped in) whatever its size, so the targets
    # that use it are compiled in larger batches.
    if("${ARG_PCH}" MATCHES "QtWidgets")
      set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${NORVIK_QT_UNITY_BATCH_SIZE})
    endif()
  endif()
  # The meta-object code of a target's Qt classes is gathered by the build
  # into one file of its own; in a unity build it joins the target's last
  # batch instead of being compiled alone (and reading the precompiled
  # header once more).
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc AND CMAKE_UNITY_BUILD)
    set(mocs ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
    set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${target}_mocs.cpp)
    file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include \"${mocs}\"\n")
    set_source_files_properties(${mocs} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${wrapper})
  endif()
  foreach(separate_source ${ARG_SEPARATE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${separate_source}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endmacro()

# Qt's headers take most of a minute to precompile under the sanitizers, and
# some forty targets name the same few lists. A list that holds <QtWidgets> is
# therefore precompiled once, by a small donor target of its own, and every
# target naming that list (libraries and test suites apart, as their options
# differ) reuses the donor's header. Lists without Qt are cheap and stay per
# target. A reused header that the compiler finds does not fit is never used
# silently: GCC falls back to reading the headers, clang stops with an error,
# so a mismatch costs time or a build, never a wrong build.
function(norvik_precompile target headers)
  if(NOT "${headers}" MATCHES "QtWidgets")
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  get_target_property(kind ${target} TYPE)
  string(MAKE_C_IDENTIFIER "${kind}_${headers}" key)
  set(donor norvik_pch_${key})
  if(NOT TARGET ${donor})
    set(stub ${PROJECT_BINARY_DIR}/pch/${key}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// Builds the shared precompiled header only.\n")
    add_library(${donor} OBJECT ${stub})
    find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
    target_link_libraries(${donor} PRIVATE Qt6::Widgets)
    if("${headers}" MATCHES "QtPrintSupport")
      target_link_libraries(${donor} PRIVATE Qt6::PrintSupport)
    endif()
    if("${headers}" MATCHES "gtest")
      target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
    endif()
    set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF AUTOMOC OFF)
    if(kind STREQUAL "EXECUTABLE")
      target_compile_options(${donor} PRIVATE ${NORVIK_TEST_SOURCE_OPTIONS})
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# norvik_library(<target> [OPTIMISE] DEPS <targets...> [PCH <headers...>]
#                [SEPARATE <files...>])
# Builds every .cpp of the current source folder (and its subfolders) into a
# static library whose public include root is src/. PCH names heavy headers
# (Qt's) to compile once per target.
function(norvik_library target)
  cmake_parse_arguments(ARG "OPTIMISE" "" "DEPS;PCH;SEPARATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    norvik_apply_build_options(${target})
    norvik_apply_optimise(${target})
  else()
    # A library that has no code yet is a header-only placeholder.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# norvik_test_suite(<target> DEPS <targets...> [PCH <headers...>]
#                   [SEPARATE <files...>])
# One test executable per library: every .cpp of the current test folder,
# linked with GoogleTest and the shared test support code.
function(norvik_test_suite target)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH;SEPARATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${NORVIK_TEST_SOURCE_OPTIONS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} norvik_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  norvik_apply_build_options(${target})
  # Each test suite of the executable (the cases of one fixture) is a ctest
  # test of its own, listed when ctest starts (NorvikTestSuites.cmake), so
  # that ctest runs them in parallel and names a slow or hanging one. Run one
  # case by hand with `<executable> --gtest_filter=<Suite.Case>`.
  set(register "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${register}" CONTENT
       "include(\"${PROJECT_SOURCE_DIR}/cmake/NorvikTestSuites.cmake\")\nnorvik_register_suites(\"$<TARGET_FILE:${target}>\" ${target} 300)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${register}")
endfunction()
