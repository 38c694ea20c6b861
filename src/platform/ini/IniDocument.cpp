// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/IniDocument.h"

#include "platform/names/NativeName.h"

namespace {

// Splits the bytes of an INI file into lines once, at construction, noting for each its offsets
// and whether it is a section header, a key or something else. Lookups and edits walk these
// records and use the offsets to cut a value out of the bytes or splice a new one in. An edit
// returns new bytes and leaves the object as it was, so a second edit must start from a document
// built on the first one's result.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Adds double quotes where reading would otherwise change the value, since value() trims blanks
// and strips one matching pair. The text 'a', quotes included, is stored as "'a'" and comes back
// as 'a'. Inner quotes need no escaping because only the outermost pair is removed.
QByteArray storedForm(const QString &value)
{
    // A value may be a path, whose bytes need not be UTF-8; they are written back as read.
    const QByteArray bytes = NativeName::toNative(value);
    const bool blankAtEnd = !bytes.isEmpty() && (isBlank(bytes.front()) || isBlank(bytes.back()));
    const bool looksQuoted
        = bytes.size() >= 2 && isQuote(bytes.front()) && bytes.front() == bytes.back();
    if (blankAtEnd || looksQuoted)
        return '"' + bytes + '"';
    return bytes;
}

} // namespace

IniDocument::IniDocument(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    splitLines();
}

void IniDocument::splitLines()
{
    // A byte order mark written by some editors is not part of the first line's text.
    qsizetype begin = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < m_bytes.size()) {
        // In "a=1\r\nb=2" the first line gets begin 0, end 3, next 5 and the second 5, 8, 8. Only
        // a last line without a break has next equal to end, which withValue relies on.
        const qsizetype newline = m_bytes.indexOf('\n', begin);
        const qsizetype next = newline < 0 ? m_bytes.size() : newline + 1;
        qsizetype end = newline < 0 ? m_bytes.size() : newline;
        if (newline >= 0 && end > begin && m_bytes.at(end - 1) == '\r')
            --end;
        m_lines.push_back(classify(begin, end, next));
        begin = next;
    }
}

IniDocument::Line IniDocument::classify(qsizetype begin, qsizetype end, qsizetype next) const
{
    Line line { begin, end, next, LineKind::Other, {}, 0 };
    const QByteArrayView text = QByteArrayView(m_bytes).sliced(begin, end - begin);
    const QByteArrayView content = trimmedBlanks(text);
    if (content.isEmpty() || content.front() == ';' || content.front() == '#')
        return line;
    if (content.front() == '[') {
        // Text after the bracket is ignored, and a missing bracket counts as standing at the
        // line's end: "[Main] x" and "[Main" both give close 5 and the name "Main".
        qsizetype close = content.indexOf(']');
        if (close < 0)
            close = content.size();
        line.kind = LineKind::Section;
        line.name = QString::fromUtf8(trimmedBlanks(content.sliced(1, close - 1)));
        return line;
    }
    // Searched in the untrimmed text, so that the position can be added to begin. For " k = v" at
    // begin 10, equals is 3 and valueBegin moves from 14 past the blank to 15.
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return line;
    const QByteArrayView key = trimmedBlanks(text.first(equals));
    if (key.isEmpty())
        return line;
    line.kind = LineKind::Key;
    line.name = QString::fromUtf8(key);
    line.valueBegin = begin + equals + 1;
    while (line.valueBegin < end && isBlank(m_bytes.at(line.valueBegin)))
        ++line.valueBegin;
    return line;
}

std::optional<size_t> IniDocument::findSection(const QString &section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const std::optional<size_t> header = findSection(section);
    if (!header)
        return std::nullopt;
    for (size_t i = *header + 1; i < m_lines.size() && m_lines[i].kind != LineKind::Section; ++i) {
        const Line &line = m_lines[i];
        if (line.kind != LineKind::Key || !sameName(line.name, key))
            continue;
        QByteArrayView stored = trimmedBlanks(
            QByteArrayView(m_bytes).sliced(line.valueBegin, line.end - line.valueBegin));
        if (stored.size() >= 2 && isQuote(stored.front()) && stored.front() == stored.back())
            stored = stored.sliced(1, stored.size() - 2);
        return NativeName::fromNative(stored.toByteArray());
    }
    return std::nullopt;
}

QByteArray IniDocument::lineEnd() const
{
    // The file's first line break sets the style for added lines; a file without one gets "\n".
    const qsizetype newline = m_bytes.indexOf('\n');
    return newline > 0 && m_bytes.at(newline - 1) == '\r' ? QByteArrayLiteral("\r\n")
                                                          : QByteArrayLiteral("\n");
}

QByteArray IniDocument::withValue(
    const QString &section, const QString &key, const QString &value) const
{
    const QByteArray stored = storedForm(value);
    const QByteArray eol = lineEnd();
    const QByteArray keyLine = key.toUtf8() + '=' + stored;

    const std::optional<size_t> header = findSection(section);
    if (!header) {
        QByteArray result = m_bytes;
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += eol;
        // A blank line keeps the new section apart from whatever came before it.
        if (!m_lines.empty() && m_lines.back().begin != m_lines.back().end)
            result += eol;
        return result + '[' + section.toUtf8() + ']' + eol + keyLine + eol;
    }

    // Starting at the header puts the first key of an empty section directly below it.
    size_t lastOfSection = *header;
    for (size_t i = *header + 1; i < m_lines.size() && m_lines[i].kind != LineKind::Section; ++i) {
        const Line &line = m_lines[i];
        if (line.kind != LineKind::Key)
            continue;
        if (sameName(line.name, key)) {
            QByteArray result = m_bytes;
            // The replaced range takes in old quotes and trailing blanks, but not the key's
            // spelling, the blanks around "=" or the line break.
            return result.replace(line.valueBegin, line.end - line.valueBegin, stored);
        }
        lastOfSection = i;
    }

    // A new key goes right after the section's last key, ahead of any blank lines or
    // comments that lead into the next section.
    const Line &after = m_lines[lastOfSection];
    QByteArray result = m_bytes;
    // The break goes in front of the new key here, so the file still ends without one.
    if (after.next == after.end) // the last line of a file without a final line break
        return result.insert(after.next, eol + keyLine);
    return result.insert(after.next, keyLine + eol);
}
