// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QString;

/// Which file a name stood for at one moment: its device and inode. A command takes it
/// when the user chooses the file and compares it again right before acting, so that a
/// file another program put under that name meanwhile is never the one acted on.
class FileIdentity {
public:
    FileIdentity() = default;
    FileIdentity(quint64 device, quint64 inode)
        : m_device(device)
        , m_inode(inode)
        , m_valid(true)
    {
    }

    /// The identity of the entry at @p path itself (a symbolic link as the link); invalid
    /// when the entry cannot be read.
    static FileIdentity of(const QString &path);

    bool isValid() const { return m_valid; }
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;

private:
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_valid = false;
};
