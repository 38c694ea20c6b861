// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// A small tmpfs mounted on a folder of a test for as long as this object lives: a volume
/// of its own, to fill up, to move files across or to keep read-only. Mounting needs the
/// right to mount (tests run as root in CI); isMounted() says whether it worked and
/// whyNot() why it did not. The mount lives in a mount namespace private to the test
/// process, so it never shows outside it and goes away with the process.
class ScratchMount {
public:
    enum Access { ReadWrite, ReadOnly };

    /// Mounts a tmpfs of @p bytes (rounded up to whole pages) on @p folder, which must exist.
    ScratchMount(const QString &folder, qint64 bytes, Access access = ReadWrite);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder; }
    QString whyNot() const { return m_whyNot; }
    /// Unmounts it now, as the desktop does on ejecting a medium: no lazy detach, so a
    /// volume still in use stays mounted. 0, or the errno of the refusal (EBUSY).
    int unmount();

private:
    QString m_folder;
    QString m_whyNot;
    bool m_mounted = false;
};
