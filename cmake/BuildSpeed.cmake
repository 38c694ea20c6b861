# SPDX-License-Identifier: GPL-3.0-or-later
# What makes a build quick without changing what it builds: a compiler cache shared by
# every clone on the machine, and the LLVM linker. Each is used when installed and can be
# switched off; neither changes a single compiled instruction.

# The cache lives outside the clone (ccache's own folder, ~/.cache/ccache unless CCACHE_DIR
# says otherwise), so a fresh clone finds the objects an earlier one compiled. Paths under
# the source folder are hashed relative to it, and the working folder is left out, so a clone
# in another folder still hits; debug information then names the first clone's folders,
# which no one reads from a test build. PCH builds need the time-macro and define
# sloppiness, and generated headers (moc, the precompiled header's own) are always newer
# than the compile that reads them. Depend mode takes the headers a source read from the
# compiler's own dependency file instead of preprocessing every source a second time,
# which cost a tenth of each compile that missed. The inode cache keeps the hash of each
# header file between compiles: without it every compile, hit or miss, reads the whole
# precompiled header again to hash it (GCC's for the tests is 230 MB, over a second a file).
option(TUNEWREN_CCACHE "Compile through ccache when it is installed" ON)
find_program(TUNEWREN_CCACHE_PROGRAM ccache)
if(TUNEWREN_CCACHE AND TUNEWREN_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(TUNEWREN_ENV_PROGRAM env REQUIRED)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_CURRENT_LIST_DIR}/relative-paths-launch.sh ${PROJECT_SOURCE_DIR}
    ${TUNEWREN_ENV_PROGRAM}
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_DEPEND=1
    CCACHE_INODECACHE=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${TUNEWREN_CCACHE_PROGRAM})
endif()

# Qt Test names the test's source and build folders in a definition on every compile of a
# test, for QFINDTESTDATA, which the tests do not use (they find their data through
# TUNEWREN_TEST_DATA). Absolute folders in a definition would make every test's compile
# miss the cache in a clone elsewhere.
get_target_property(tunewren_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER tunewren_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(SOURCE|BUILD)DIR=")
set_target_properties(Qt6::Test PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "${tunewren_qt_test_definitions}")

# lld links the suite's forty-odd programs in a fraction of GNU ld's time.
option(TUNEWREN_LLD "Link with lld when the compiler can use it" ON)
if(TUNEWREN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TUNEWREN_HAS_LLD)
  if(TUNEWREN_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
