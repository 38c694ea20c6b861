// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/IniFile.h"

#include "platform/errors/Exception.h"
#include "platform/errors/SystemErrorText.h"
#include "platform/files/AtomicFileReplace.h"
#include "platform/files/HomeFolder.h"
#include "platform/files/NativePathParts.h"
#include "platform/ini/IniDocument.h"
#include "platform/ini/WholeNumber.h"
#include "platform/names/NativeName.h"
#include "platform/posix/RegularFile.h"
#include "platform/posix/RetryingIo.h"
#include "platform/posix/UniqueFd.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>

namespace {

/// The file's bytes, or why they cannot be had. A missing file is no problem: it reads as
/// empty and a write creates it.
struct SettingsBytes {
    QByteArray bytes;
    QString problem;
};

/// Far more than the few lines the program keeps there. A bigger file is neither read nor
/// replaced: reading and rewriting hundreds of megabytes would hold up the window for
/// seconds, and such a file is not ours to shorten.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

SettingsBytes oversized(qint64 size)
{
    return { {},
        QStringLiteral("it is larger (%1 bytes) than the 1 MiB a settings file may be, so it "
                       "is left as it is and not used")
            .arg(size) };
}

QString noHomeFolder()
{
    return QStringLiteral("no home folder is known for this user");
}

SettingsBytes readSettings(const QString &path)
{
    if (path.isEmpty())
        return { {}, noHomeFolder() };
    UniqueFd fd;
    struct stat info { };
    const int opened = RegularFile::openForReading(
        NativeName::toNative(path), RegularFile::FollowLinks, fd, info);
    if (opened == RegularFile::kNotRegular)
        return { {},
            S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder")
                                  : QStringLiteral("it is not a regular file") };
    if (opened != 0)
        return { {}, opened == ENOENT ? QString() : systemReason(opened) };
    if (info.st_size > kMaxSettingsBytes)
        return oversized(info.st_size);
    QByteArray bytes;
    char block[16384];
    for (;;) {
        const ssize_t got = readRetrying(fd.get(), block, sizeof block);
        if (got < 0)
            return { {}, systemReason(errno) };
        if (got == 0)
            return { bytes, {} };
        bytes.append(block, got);
        // Grown since it was looked at: still not read to its end.
        if (bytes.size() > kMaxSettingsBytes)
            return oversized(bytes.size());
    }
}

// Looked at by its bytes: Qt's file classes would look at another name where a folder on
// the way is not named in UTF-8, and the link would be written over.
bool isDanglingLink(const QByteArray &path)
{
    struct stat entry { };
    return ::lstat(path.constData(), &entry) == 0 && S_ISLNK(entry.st_mode)
        && ::stat(path.constData(), &entry) != 0;
}

/// Creates @p folder (in the system's encoding) and the folders on its way when missing.
/// Returns 0, or the errno of the step the system refused.
int makeFolder(const QByteArray &folder, mode_t mode)
{
    struct stat info { };
    if (::stat(folder.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QByteArray parent = NativePathParts::split(folder).folder;
    if (parent != folder) {
        if (const int err = makeFolder(parent, 0777))
            return err;
    }
    if (::mkdir(folder.constData(), mode) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString TIniFile::ConfigFolder()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one would move with the
    // current folder. Its bytes are kept, as every path the system gives is.
    const QString configured = NativeName::fromNative(qgetenv("XDG_CONFIG_HOME"));
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString home = homeFolder();
    if (home.isEmpty())
        return QString();
    return QDir::cleanPath(home + QLatin1String("/.config"));
}

QString TIniFile::FullPath() const
{
    const QString folder = ConfigFolder();
    if (folder.isEmpty())
        return QString();
    return QDir::cleanPath(folder + QLatin1Char('/') + m_fileName);
}

QString TIniFile::ReadProblem() const
{
    return readSettings(FullPath()).problem;
}

QString TIniFile::ReadProblemMessage() const
{
    const QString problem = ReadProblem();
    if (problem.isEmpty())
        return QString();
    const QString where = FullPath().isEmpty() ? FileName() : NativeName::forDisplay(FullPath());
    return QStringLiteral("Cannot read the settings file %1: %2").arg(where, problem);
}

bool TIniFile::IsOversized() const
{
    // The size alone: asked at every start, beside a read of the file that says nothing of
    // why it came back empty.
    struct stat info { };
    return ::stat(NativeName::toNative(FullPath()).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_size > kMaxSettingsBytes;
}

QString TIniFile::ReadString(
    const QString &section, const QString &key, const QString &defaultValue) const
{
    const IniDocument document(readSettings(FullPath()).bytes);
    return document.value(section, key).value_or(defaultValue);
}

qint32 TIniFile::ReadInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    QString text = ReadString(section, key, QString());
    if (text.size() > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
        text.replace(0, 2, QLatin1Char('$'));
    return parseWholeNumber(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString path = FullPath();
    const auto refuse = [&](const QString &reason) {
        throw Exception(QStringLiteral("Unable to write to %1: %2")
                            .arg(path.isEmpty() ? m_fileName : path, reason));
    };
    // A line break in a value would end its line and let the rest pose as new keys.
    if (holdsLineBreak(value))
        refuse(QStringLiteral("the value holds a line break"));
    if (holdsLineBreak(section) || holdsLineBreak(key) || section.contains(QLatin1Char(']'))
        || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty())
        refuse(QStringLiteral("the name of the section or key cannot be stored"));
    // Without a home folder the path would start at the root of the file system.
    if (path.isEmpty())
        refuse(noHomeFolder());

    // The folder is private to the user, as is usual for it; the folders on its way are not.
    if (const int err = makeFolder(NativeName::toNative(ConfigFolder()), 0700))
        refuse(QStringLiteral("its folder cannot be created (%1)").arg(systemReason(err)));
    // A file that cannot be read is not replaced: its other settings would be lost.
    const SettingsBytes old = readSettings(path);
    if (!old.problem.isEmpty())
        refuse(old.problem);
    if (isDanglingLink(NativeName::toNative(path)))
        refuse(QStringLiteral("it is a symbolic link to a file that does not exist"));
    if (!replaceFileAtomically(path, IniDocument(old.bytes).withValue(section, key, value)))
        refuse(systemReason(errno));
}
