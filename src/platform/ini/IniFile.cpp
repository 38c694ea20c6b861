#include "platform/ini/IniFile.h"

#include "platform/errors/Exception.h"
#include "platform/files/AtomicFileReplace.h"
#include "platform/ini/IniDocument.h"
#include "platform/ini/WholeNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype MaxValueLength = 1023;

QByteArray readFile(const QString &path)
{
    // Only a regular file is read: a folder or device by that name reads as no file.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString firstCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    QString head = text.left(count);
    // Never keep half of a character that needs two UTF-16 units.
    if (head.back().isHighSurrogate())
        head.chop(1);
    return head;
}

/// The file's bytes for an edit: empty when there is no file yet, nothing when a file is
/// there but cannot be read, since writing then would throw its other settings away.
std::optional<QByteArray> readForUpdate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

/// Creates the configuration folder when missing, private to the user as is usual for it.
bool ensureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QFileInfo info(folder);
    return QDir().mkpath(info.absolutePath())
        && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    // current folder.
    const QString configured = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QLatin1String("/.config");
}

QString TIniFile::FullPath() const
{
    return ConfigFolder() + QLatin1Char('/') + m_fileName;
}

QString TIniFile::ReadString(
    const QString &section, const QString &key, const QString &defaultValue) const
{
    const IniDocument document(readFile(FullPath()));
    const std::optional<QString> stored = document.value(section, key);
    return firstCharacters(stored.value_or(defaultValue), MaxValueLength);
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
    const auto refuse
        = [this] { throw Exception(QStringLiteral("Unable to write to %1").arg(m_fileName)); };
    // A line break in a value would end its line and let the rest pose as new keys.
    if (holdsLineBreak(value) || holdsLineBreak(section) || holdsLineBreak(key)
        || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('='))
        || key.trimmed().isEmpty())
        refuse();

    const QString path = FullPath();
    if (!ensureFolder(ConfigFolder()))
        refuse();
    const std::optional<QByteArray> old = readForUpdate(path);
    if (!old)
        refuse();
    if (!replaceFileAtomically(path, IniDocument(*old).withValue(section, key, value)))
        refuse();
}
