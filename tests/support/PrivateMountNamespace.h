// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Moves the test process into a mount namespace of its own, once per process, so that
/// the mounts a test makes (and those of the programs it starts) never show outside it and
/// go away with it. "/" is made private, or the mounts would still spread to the namespace
/// the test came from. Returns 0, or the errno of the step that failed, every time.
int enterPrivateMountNamespace();
