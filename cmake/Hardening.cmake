# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening a distribution builds its packages with: stack protection and read-only
# relocations resolved at start in every build, checked string and memory functions where
# the compiler optimises (glibc's checks need it, and warn without it). Sanitizer and fuzz
# builds bring their own instrumentation and keep only what does not get in its way.

option(TUNEWREN_HARDENING "Build with stack protection, full RELRO and fortified functions" ON)

if(TUNEWREN_HARDENING)
  add_compile_options(-fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  if(NOT TUNEWREN_SANITIZE AND NOT TUNEWREN_FUZZ)
    add_compile_options(
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()
