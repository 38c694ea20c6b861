// SPDX-License-Identifier: GPL-3.0-or-later
// File names as bytes in a QString: every name comes back as the very bytes it was read as,
// two different names never become one string, and what is shown is readable text.
#include "platform/forms/Application.h"
#include "platform/names/NativeName.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QSet>
#include <QTest>

class TestNativeName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void everyTwoByteNameKept();
    void display_data();
    void display();
    void controlCharactersInWindowFont();
    void typedTextIsUtf8();
};

void TestNativeName::roundTrip_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<bool>("validUtf8");
    // clang-format off
    QTest::newRow("ASCII") << QByteArray("take 1.wav") << true;
    QTest::newRow("two-byte UTF-8") << QByteArray("caf\xc3\xa9.wav") << true;
    QTest::newRow("four-byte UTF-8") << QByteArray("\xf0\x9f\x8e\xb5.wav") << true;
    QTest::newRow("replacement character itself") << QByteArray("bad\xef\xbf\xbd.wav") << true;
    QTest::newRow("invalid byte") << QByteArray("bad\xff.wav") << false;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.wav") << false;
    QTest::newRow("sequence cut short") << QByteArray("a\xe2\x82z") << false;
    QTest::newRow("sequence cut by the end") << QByteArray("a\xe2\x82") << false;
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf") << false;
    QTest::newRow("escapes beside a four-byte character") << QByteArray("\xff\xf0\x9f\x8e\xb5\xfe") << false;
    // clang-format on
}

void TestNativeName::roundTrip()
{
    QFETCH(QByteArray, native);
    QFETCH(bool, validUtf8);
    const QString text = NativeName::fromNative(native);
    QCOMPARE(NativeName::toNative(text), native);
    QCOMPARE(NativeName::hasForeignBytes(text), !validUtf8);
    // Valid names read as Qt reads them, so they meet Qt's own file classes unchanged.
    if (validUtf8)
        QCOMPARE(text, QString::fromUtf8(native));
}

// QFile::decodeName makes "\xff" and the UTF-8 of U+FFFD one string; here no two names of
// up to two bytes meet, and each comes back as it was.
void TestNativeName::everyTwoByteNameKept()
{
    QList<QByteArray> names;
    for (int first = 1; first < 256; ++first) {
        names.append(QByteArray(1, char(first)));
        for (int second = 1; second < 256; ++second)
            names.append(QByteArray(1, char(first)) + char(second));
    }
    QSet<QString> seen;
    for (const QByteArray &native : names) {
        const QString text = NativeName::fromNative(native);
        if (NativeName::toNative(text) != native)
            QFAIL(qPrintable("lost: " + native.toHex()));
        seen.insert(text);
    }
    QCOMPARE(seen.size(), names.size());
}

void TestNativeName::display_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("plain") << QByteArray("take.wav") << QStringLiteral("take.wav");
    QTest::newRow("UTF-8 kept") << QByteArray("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5.wav") << QStringLiteral("\u00e9t\u00e9 \U0001F3B5.wav");
    QTest::newRow("each invalid byte a replacement") << QByteArray("a\xff\xfe.wav") << QStringLiteral("a\uFFFD\uFFFD.wav");
    QTest::newRow("newline") << QByteArray("two\nlines") << QStringLiteral("two\\nlines");
    QTest::newRow("tab and carriage return") << QByteArray("a\tb\r") << QStringLiteral("a\\tb\\r");
    QTest::newRow("first control character") << QByteArray("\x01start") << QStringLiteral("\\x01start");
    QTest::newRow("terminal escape") << QByteArray("\x1b[31mred.wav") << QStringLiteral("\\x1B[31mred.wav");
    QTest::newRow("delete") << QByteArray("a\x7f") << QStringLiteral("a\\x7F");
    QTest::newRow("backslash itself kept") << QByteArray("a\\n") << QStringLiteral("a\\n");
    QTest::newRow("C1 control") << QByteArray("a\xc2\x85") << QStringLiteral("a\uFFFD");
    // clang-format on
}

void TestNativeName::display()
{
    QFETCH(QByteArray, native);
    QFETCH(QString, shown);
    QCOMPARE(NativeName::forDisplay(NativeName::fromNative(native)), shown);
}

// A name the user types is text: it is written as UTF-8, whatever the locale.
// A symbol the window's font lacks is drawn as an empty box, which tells the user nothing.
void TestNativeName::controlCharactersInWindowFont()
{
    const QFont font = TApplication::windowFont();
    const QFontMetrics metrics(font);
    for (char16_t control = 1; control <= 0x7F; ++control) {
        if (control >= 0x20 && control < 0x7F)
            continue;
        const QString shown = NativeName::forDisplay(QString(QChar(control)));
        for (const QChar c : shown) {
            if (!metrics.inFont(c))
                QFAIL(qPrintable(QStringLiteral("0x%1 shows as U+%2, not in %3")
                                     .arg(unsigned(control), 2, 16, QLatin1Char('0'))
                                     .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                     .arg(QFontInfo(font).family())));
        }
    }
}

void TestNativeName::typedTextIsUtf8()
{
    const QString typed = QStringLiteral("\u00e9t\u00e9 \u97f3 \U0001F3B5.wav");
    QCOMPARE(NativeName::toNative(typed), typed.toUtf8());
    QVERIFY(!NativeName::hasForeignBytes(typed));
}

QTEST_MAIN(TestNativeName)
#include "tst_nativename.moc"
