// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/WholeNumber.h"

namespace {

// Turns text into a 32-bit number, or into nothing unless all of it after leading blanks is a
// number. A "$" in front selects the hexadecimal reader, anything else the decimal one. Both check
// the range after each digit, so the 64-bit sum cannot overflow however long the text is.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

std::optional<qint32> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
        // Leading zeros are free; only the significant digits must fit in 32 bits.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // The upper half of the range turns negative: "$FFFFFFFF" gives -1.
    return qint32(quint32(value));
}

std::optional<qint32> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The digits are summed without their sign, so the limit is one higher for negatives:
    // "-2147483648" is accepted, "2147483648" is not.
    const qint64 limit = negative ? qint64(2147483648LL) : qint64(2147483647LL);
    qint64 value = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

} // namespace

std::optional<qint32> parseWholeNumber(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    text = text.mid(start);
    if (text.isEmpty())
        return std::nullopt;
    if (text.front() == u'$')
        return parseHex(text.mid(1));
    return parseDecimal(text);
}
