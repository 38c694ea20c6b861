// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The user's home folder: $HOME when it holds an absolute path, else the one the password
/// database gives for this user; empty when neither does, so that nothing is ever put
/// under the root of the file system by mistake.
QString homeFolder();
