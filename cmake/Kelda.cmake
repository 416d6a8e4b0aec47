# Shared build helpers.

# Warnings are errors on the project's own code.
function(kelda_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Collects the sources below a folder; new files are picked up without touching CMake.
function(kelda_glob out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# GoogleTest: the installed 64-bit libraries, or built from Debian's sources for other targets.
macro(kelda_find_gtest)
  if(KELDA_GTEST_FROM_SOURCE)
    if(NOT TARGET gtest)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
    set(KELDA_GTEST_LIBS gtest gmock)
  else()
    find_package(GTest REQUIRED)
    set(KELDA_GTEST_LIBS GTest::gtest GTest::gmock)
  endif()
endmacro()
