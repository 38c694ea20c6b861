// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// The bytes of an INI settings file, read and edited in place: a lookup understands the
/// usual hand-written form, and an edit changes one value (or adds one line or section)
/// and leaves every other byte as it was.
///
/// Values are carried as NativeName strings: every byte of a value comes back, also one
/// that is not UTF-8 (a path in another encoding), and is written back unchanged.
/// Section and key names match without regard to case; the first matching section and
/// key win. Blanks around keys and values are not part of them; a value enclosed in one
/// pair of matching quotes is read without them, which is also how a value with blanks at
/// its ends is stored, so that whatever is stored reads back the same.
class IniDocument {
public:
    explicit IniDocument(QByteArray bytes);

    /// The value of @p key in @p section; nothing when the section or key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    /// The whole file with @p key of @p section set to @p value; the section or key is
    /// added when missing. The value must not hold a line break.
    QByteArray withValue(const QString &section, const QString &key, const QString &value) const;

    const QByteArray &bytes() const { return m_bytes; }

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        qsizetype begin = 0; // first byte of the text
        qsizetype end = 0; // one past the text, before any "\r\n" or "\n"
        qsizetype next = 0; // first byte of the following line
        LineKind kind = LineKind::Other;
        QString name; // the section's or key's name
        qsizetype valueBegin = 0; // key lines: first byte after "=" and its blanks
    };

    void splitLines();
    Line classify(qsizetype begin, qsizetype end, qsizetype next) const;
    std::optional<size_t> findSection(const QString &section) const;
    QByteArray lineEnd() const;

    QByteArray m_bytes;
    std::vector<Line> m_lines;
};
