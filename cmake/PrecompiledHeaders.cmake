# SPDX-License-Identifier: GPL-3.0-or-later
# The Qt and standard headers that nearly every source includes, compiled once per library
# instead of once per source: they are most of what the compiler reads. Each library gets
# only the headers it may use (tunewren_core sees Qt Core alone, so its list has no widget),
# the program's other libraries and tools share the widgets' one, and the tests share one
# with Qt Test. A source still includes what it uses; the builds without precompiled
# headers (TUNEWREN_PCH=OFF, as the fuzz build) catch an include that went missing.
option(TUNEWREN_PCH "Precompile the most-included Qt and standard headers" ON)
# Clang stamps a precompiled header with the time its headers were written and refuses it
# when they are newer, and reads those headers again by the absolute names it recorded. A
# header restored from the compiler cache into a fresh clone (whose generated files are all
# new, and whose first clone may be gone) would fail to build: it goes without the stamp and
# carries the headers' text itself.
if(TUNEWREN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp" "SHELL:-Xclang -fmodules-embed-all-files")
endif()

set(TUNEWREN_PCH_CORE
  <algorithm> <atomic> <cerrno> <cstring> <functional> <memory> <optional> <string>
  <utility> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
  <QStringList>)
set(TUNEWREN_PCH_WIDGETS
  ${TUNEWREN_PCH_CORE}
  <QAction> <QApplication> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QPainter>
  <QPointer> <QPushButton> <QTimer> <QWidget>)
set(TUNEWREN_PCH_TESTS
  ${TUNEWREN_PCH_WIDGETS}
  <QSignalSpy> <QTest>)

# Precompiles the given headers for `target`, or reuses those of `donor` when one is named.
function(tunewren_precompile target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "REUSE_FROM" "HEADERS")
  if(NOT TUNEWREN_PCH OR NOT TARGET ${target})
    return()
  endif()
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${arg_HEADERS})
  endif()
endfunction()
