# Shared compile settings and the one-line library/test helpers used by every folder.

add_library(crayon_options INTERFACE)
target_compile_options(crayon_options INTERFACE -Wall -Wextra -Wpedantic -Werror
  -Wno-missing-field-initializers)
# GCC 12 warns of overlapping copies inside std::string's own inlined insert and replace once
# it optimises hard (release builds: "literal" + a string): a false alarm of that compiler,
# fixed in later ones, that would stop a release build with warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(crayon_options INTERFACE -Wno-restrict)
endif()
# In the browser the assets are packed into the page's file system at /assets.
if(CRAYON_WEB)
  set(crayon_source_dir "")
else()
  set(crayon_source_dir "${CMAKE_SOURCE_DIR}")
endif()
target_compile_definitions(crayon_options INTERFACE
  CRAYON_APP_VERSION="${CRAYON_APP_VERSION}"
  CRAYON_PACKAGE_ID="${CRAYON_PACKAGE_ID}"
  CRAYON_GM_DEFAULT_URL="${CRAYON_GM_DEFAULT_URL}"
  CRAYON_GM_DEFAULT_GAME_ID=${CRAYON_GM_DEFAULT_GAME_ID}
  CRAYON_SOURCE_DIR="${crayon_source_dir}")
if(CRAYON_WEB)
  # Exceptions as on Linux; no threads.
  # libc++ 13 has its coroutine names only in std::experimental, which clang 14 calls deprecated.
  target_compile_options(crayon_options INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine)
  target_link_options(crayon_options INTERFACE -fexceptions)
endif()
if(CRAYON_SANITIZE)
  target_compile_options(crayon_options INTERFACE -fsanitize=address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(crayon_options INTERFACE -fsanitize=address,undefined)
endif()

# What differs per platform lives in one source file per platform for the same interface: a
# file under a folder's web/ (or linux/) subfolder is built only for that platform, and a web/
# file replaces the file of the same name in the folder above it.
function(crayon_platform_sources var)
  set(kept)
  foreach(source IN LISTS ${var})
    get_filename_component(dir ${source} DIRECTORY)
    get_filename_component(name ${source} NAME)
    get_filename_component(dirName ${dir} NAME)
    if(CRAYON_WEB)
      if(dirName STREQUAL "linux" OR EXISTS ${dir}/web/${name})
        continue()
      endif()
    elseif(dirName STREQUAL "web")
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# crayon_library(<target> [DEPS <targets...>])
# Builds every .cpp under the calling folder into one static library whose include root is the
# repository root, so headers are included as "engine/core/transform.h".
function(crayon_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  crayon_platform_sources(sources)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC crayon_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE crayon_options ${ARG_DEPS})
  endif()
endfunction()

# crayon_test(<name> DIR <folder under tests/> DEPS <targets...>)
# One test executable from every .cpp under the folder, registered with CTest per case.
function(crayon_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} crayon_test_support GTest::gmock GTest::gtest_main)
  # The test presets set the environment: the offscreen video driver, where pictures are kept
  # (CRAYON_TEST_OUTPUT) and a data folder of the build's own (CRAYON_DATA_DIR).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
endfunction()
