// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FileDragData.h"

#include "platform/names/NativeName.h"

#include <QByteArray>
#include <QMimeData>
#include <QSysInfo>

namespace {

const QString kUriListType = QStringLiteral("text/uri-list");
const QByteArray kFileScheme = QByteArrayLiteral("file:");

/// The path part of a `file:` URL, still percent-encoded; empty when the URL names another
/// scheme or another computer.
QByteArray localPathOf(const QByteArray &url)
{
    if (!url.toLower().startsWith(kFileScheme))
        return QByteArray();
    QByteArray rest = url.mid(kFileScheme.size());
    // A query or a fragment is not part of the path; our own URLs escape both characters.
    for (const char mark : { '?', '#' }) {
        const qsizetype end = rest.indexOf(mark);
        if (end >= 0)
            rest.truncate(end);
    }
    if (!rest.startsWith("//"))
        return rest.startsWith('/') ? rest : QByteArray(); // file:/path, as some programs write
    const qsizetype pathStart = rest.indexOf('/', 2);
    if (pathStart < 0)
        return QByteArray();
    const QByteArray host = rest.mid(2, pathStart - 2).toLower();
    if (!host.isEmpty() && host != "localhost"
        && host != QSysInfo::machineHostName().toUtf8().toLower())
        return QByteArray();
    return rest.mid(pathStart);
}

} // namespace

QMimeData *fileDragData(const QString &path)
{
    const QByteArray bytes = NativeName::toNative(path);
    // Every byte but the unreserved ones and the separators is escaped, so the URL is ASCII
    // and any name survives, also one that is not UTF-8. QUrl::fromLocalFile would first
    // turn such a name into UTF-8 and lose the bytes that are not.
    QByteArray list = "file://" + bytes.toPercentEncoding("/") + "\r\n";
    auto *data = new QMimeData;
    data->setData(kUriListType, list);
    // The very bytes, so that pasting the text reaches the same file.
    data->setData(QStringLiteral("text/plain"), bytes);
    return data;
}

QList<QString> pathsFromDropData(const QMimeData *data)
{
    if (!data || !data->hasFormat(kUriListType))
        return {};
    QList<QString> paths;
    // Decoded byte by byte rather than through QUrl, whose decoded path replaces an escaped
    // byte that is not UTF-8 and so may name another file.
    const QList<QByteArray> lines = data->data(kUriListType).split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray url = line.trimmed();
        if (url.isEmpty() || url.startsWith('#'))
            continue;
        const QByteArray encoded = localPathOf(url);
        if (encoded.isEmpty())
            return {};
        const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
        if (bytes.contains('\0'))
            return {};
        paths.append(NativeName::fromNative(bytes));
    }
    return paths;
}
