// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The program's version as the user reads it, the same in the About box and in the
/// output of --version (the package's own number, PROJECT_VERSION, is the Debian one).
namespace ProgramVersion {

/// The version alone, without the program's name.
inline constexpr char kText[] = "2.1b-32";

} // namespace ProgramVersion
