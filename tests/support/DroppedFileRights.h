// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// While it lives, the files this thread touches are checked as those of an ordinary user
/// ("nobody"), so that a test running as root meets a protected folder or file the way a
/// user does. Root ignores permission bits otherwise. Nothing changes for a process that
/// is not root, which meets them anyway.
class DroppedFileRights {
public:
    DroppedFileRights();
    ~DroppedFileRights();
    DroppedFileRights(const DroppedFileRights &) = delete;
    DroppedFileRights &operator=(const DroppedFileRights &) = delete;

    /// The user id that file accesses are now checked against.
    static unsigned int checkedUser();

private:
    bool m_dropped = false;
};
