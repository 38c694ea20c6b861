# SPDX-License-Identifier: GPL-3.0-or-later
# Passes when the compiler refuses SOURCE, and refuses it for the reason REASON (a regular
# expression matched against its diagnostics), not for some unrelated error such as a
# missing header. Run as: cmake -DCOMPILER=... -DINCLUDE_DIR=... -DSOURCE=... -DREASON=... -P
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wthread-safety -Werror
          -I${INCLUDE_DIR} ${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, though it breaks a locking rule")
endif()
if(NOT output MATCHES "${REASON}")
  message(FATAL_ERROR "${SOURCE} was refused, but not for breaking a locking rule:\n${output}")
endif()
message(STATUS "Refused as it should be:\n${output}")
