// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/names/NativeName.h"

namespace {

constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point of the UTF-8 sequence at @p at, or -1 when the bytes there are not valid
// UTF-8 (overlong forms, surrogates and values past U+10FFFF included, as the standard asks).
char32_t decodeAt(const QByteArray &bytes, qsizetype at, int &length)
{
    const auto lead = static_cast<unsigned char>(bytes.at(at));
    char32_t smallest = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
        code = lead & 0x07;
    } else {
        return char32_t(-1);
    }
    if (at + length > bytes.size())
        return char32_t(-1);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes.at(at + i));
        if (!isContinuation(next))
            return char32_t(-1);
        code = (code << 6) | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return char32_t(-1);
    return code;
}

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

/// A control character as its C escape ("\n", "\x1B"): a newline can then neither split a
/// row or a message in two nor show as an empty box. The pictures of the control characters
/// (U+2400..) would read better, but the usual desktop fonts (Liberation, DejaVu) lack
/// them, while every font draws a backslash and a letter.
void appendControlEscape(QString &shown, char16_t unit)
{
    shown.append(QLatin1Char('\\'));
    switch (unit) {
    case '\t':
        shown.append(QLatin1Char('t'));
        return;
    case '\n':
        shown.append(QLatin1Char('n'));
        return;
    case '\r':
        shown.append(QLatin1Char('r'));
        return;
    default:
        shown.append(QLatin1Char('x'));
        shown.append(QStringLiteral("%1").arg(unsigned(unit), 2, 16, QLatin1Char('0')).toUpper());
    }
}

bool isEscape(char16_t unit)
{
    return unit >= firstEscape && unit <= lastEscape;
}

} // namespace

QString NativeName::fromNative(const QByteArray &native)
{
    QString text;
    text.reserve(native.size());
    for (qsizetype at = 0; at < native.size();) {
        const auto byte = static_cast<unsigned char>(native.at(at));
        if (byte < 0x80) {
            text.append(QChar(byte));
            ++at;
            continue;
        }
        int length = 1;
        const char32_t code = decodeAt(native, at, length);
        if (code == char32_t(-1)) {
            // Only the first byte is escaped: what follows it is looked at afresh, so that a
            // broken sequence never swallows the valid character after it.
            text.append(QChar(char16_t(firstEscape - 0x80 + byte)));
            ++at;
            continue;
        }
        text.append(QString::fromUcs4(&code, 1));
        at += length;
    }
    return text;
}

QByteArray NativeName::toNative(const QString &name)
{
    QByteArray native;
    native.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name.at(at).unicode();
        if (isEscape(unit)) {
            native.append(char(unit - firstEscape + 0x80));
        } else if (QChar::isHighSurrogate(unit) && at + 1 < name.size()
            && QChar::isLowSurrogate(name.at(at + 1).unicode())) {
            appendUtf8(native, QChar::surrogateToUcs4(unit, name.at(at + 1).unicode()));
            ++at;
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(native, QChar::ReplacementCharacter);
        } else {
            appendUtf8(native, unit);
        }
    }
    return native;
}

QString NativeName::forDisplay(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name.at(at).unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < name.size()
            && QChar::isLowSurrogate(name.at(at + 1).unicode())) {
            shown.append(name.at(at));
            shown.append(name.at(++at));
        } else if (QChar::isSurrogate(unit) || (unit >= 0x80 && unit < 0xA0)) {
            shown.append(QChar(QChar::ReplacementCharacter));
        } else if (unit < 0x20 || unit == 0x7F) {
            appendControlEscape(shown, unit);
        } else {
            shown.append(name.at(at));
        }
    }
    return shown;
}

bool NativeName::hasForeignBytes(const QString &name)
{
    for (const QChar c : name) {
        if (isEscape(c.unicode()))
            return true;
    }
    return false;
}
