// SPDX-License-Identifier: GPL-3.0-or-later
// The Help window and the About box: their layout and texts, the shadow label's looks, the
// panel frames, the keys that close them, and playback going on while they are open.
#include "app/mainform/MainForm.h"
#include "info/About.h"
#include "info/Helpwin.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/Bevel.h"
#include "platform/controls/RzLabel.h"
#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/ModalResult.h"
#include "platform/forms/Timer.h"
#include "platform/pictures/Pictures.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/WavFixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <sndfile.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Any kind other than "Help" gives the About box, so a misspelt row would quietly test that window
// instead. The caller owns the window although it also has a Qt parent: it is destroyed at the end
// of the test function, before cleanup() takes the main form down, and a QWidget leaves its parent
// on destruction, so nothing is deleted twice.
std::unique_ptr<TForm> makeWindow(const QString &kind, QWidget *owner)
{
    if (kind == QLatin1String("Help"))
        return std::make_unique<TfrmHelpForm>(owner);
    return std::make_unique<TAboutForm>(owner);
}

// The same mapping as makeWindow(), with the same fallback to About: a new kind of window has to
// be added to both.
QAction *commandOf(TMainForm *form, const QString &kind)
{
    return kind == QLatin1String("Help") ? form->Index1 : form->About1;
}

/// The copies a shadow label draws before its text: colour role and offset, back to front.
using Copies = std::vector<std::pair<QPalette::ColorRole, QPoint>>;

/// Four colours that are easy to tell apart, for drawing a label in a test.
QPalette labelPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    palette.setColor(QPalette::WindowText, Qt::black);
    // Must come after the plain WindowText line: setting a role without a group sets it for every
    // group and would overwrite this grey with black. Light and Dark stay the same in all groups,
    // so a disabled label's copies are expected in their usual colours.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x60, 0x60, 0x90));
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    return palette;
}

QImage renderLabel(TRzLabel::TTextStyle style, bool enabled)
{
    // The label takes its palette from the holder and is deleted with it. Neither is ever shown,
    // as grab() renders a hidden widget too.
    QWidget holder;
    holder.setPalette(labelPalette());
    auto *label = new TRzLabel(&holder);
    // One fixed size and position for every style, since labelStyleDrawing() compares the images
    // pixel by pixel. The area is larger than the text needs, which leaves room for copies drawn
    // beside it.
    label->setGeometry(0, 0, 90, 40);
    // Without smoothing every text pixel has exactly the colour it was drawn in.
    QFont font(QStringLiteral("Arial"));
    // In pixels rather than points, so that the glyphs do not change size with the screen's
    // resolution.
    font.setPixelSize(19);
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
    label->setCaption(QStringLiteral("Wren!"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextStyle(style);
    label->setEnabled(enabled);
    return label->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row starts with a main form and
// wave files of its own and leaves no state to the next. The form and its environment are held by
// the fixture. A slot ending in _data supplies the rows for the slot of the same name.
class TestInfoWindows : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void geometry_data();
    void geometry();
    void texts_data();
    void texts();
    void windowLook_data();
    void windowLook();
    void shadowLabels_data();
    void shadowLabels();
    void aboutShowsTheProgramIcon();
    void frames_data();
    void frames();
    void labelStyleDrawing_data();
    void labelStyleDrawing();
    void closing_data();
    void closing();
    void commandShowsAndDestroysWindow_data();
    void commandShowsAndDestroysWindow();
    void playbackGoesOn_data();
    void playbackGoesOn();
};

void TestInfoWindows::init()
{
    // Comes first, because the wave files go into the environment's folder. The form is opened
    // last, when the files that playbackGoesOn() looks up in its list are already there.
    createEnvironment();
    // Three seconds play long enough to watch the bar move while a window is open; a
    // quarter of a second ends often enough to see loop restarts.
    QVERIFY(!WavFixture::writeSignal(m_env->path() + QStringLiteral("/long.wav"),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 3 * 44100)
                 .isEmpty());
    QVERIFY(!WavFixture::writeSignal(m_env->path() + QStringLiteral("/short.wav"),
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 / 4)
                 .isEmpty());
    openMainForm();
}

void TestInfoWindows::cleanup()
{
    // playbackGoesOn() ends with its file still open in the player, so playback is stopped while
    // the form is still whole. The null check covers an init() that returned before it opened the
    // form.
    if (m_form)
        m_form->HaltPlayback();
    tearDown();
}

void TestInfoWindows::geometry_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    // The object name of the expected parent; empty means the window itself.
    QTest::addColumn<QString>("holder");
    // In the parent's coordinates, so moving a panel leaves the rows of the widgets on it as they
    // are.
    QTest::addColumn<QRect>("rect");
    // clang-format off
    QTest::newRow("Help: text area frame") << "Help" << "RzPanel2" << "" << QRect(0, 0, 427, 230);
    // Inset by 5 on all sides of the frame: 427 - 2 * 5 = 417 and 230 - 2 * 5 = 220. The rows of
    // frames_data() for RzPanel2 depend on this margin.
    QTest::newRow("Help: white page") << "Help" << "RzPanel3" << "RzPanel2" << QRect(5, 5, 417, 220);
    QTest::newRow("Help: line 1") << "Help" << "Label1" << "RzPanel3" << QRect(16, 16, 385, 17);
    QTest::newRow("Help: line 2") << "Help" << "Label2" << "RzPanel3" << QRect(16, 40, 385, 16);
    QTest::newRow("Help: line 3") << "Help" << "Label3" << "RzPanel3" << QRect(16, 64, 377, 16);
    QTest::newRow("Help: line 4") << "Help" << "Label4" << "RzPanel3" << QRect(16, 88, 377, 16);
    QTest::newRow("Help: line 5") << "Help" << "Label5" << "RzPanel3" << QRect(16, 112, 385, 16);
    QTest::newRow("Help: Enjoy") << "Help" << "RzLabel1" << "RzPanel3" << QRect(148, 152, 121, 24);
    QTest::newRow("Help: author") << "Help" << "Label6" << "RzPanel3" << QRect(72, 176, 273, 16);
    QTest::newRow("Help: updates") << "Help" << "Label7" << "RzPanel3" << QRect(28, 192, 361, 16);
    // Starts where the text area ends, and 230 + 49 = 279 is the client height in
    // windowLook_data(). The About strip adds up the same way: 221 + 43 = 264.
    QTest::newRow("Help: bottom strip") << "Help" << "RzPanel1" << "" << QRect(0, 230, 427, 49);
    // Centred in its strip: 169 + 89 + 169 = 427 across and 8 + 33 + 8 = 49 down.
    QTest::newRow("Help: OK") << "Help" << "BitBtn1" << "RzPanel1" << QRect(169, 8, 89, 33);
    QTest::newRow("About: icon") << "About" << "Image1" << "" << QRect(13, 8, 32, 32);
    QTest::newRow("About: title") << "About" << "RzLabel1" << "" << QRect(53, 8, 193, 33);
    QTest::newRow("About: version") << "About" << "Label2" << "" << QRect(73, 48, 113, 16);
    QTest::newRow("About: credit") << "About" << "Label1" << "" << QRect(65, 80, 130, 22);
    QTest::newRow("About: contact") << "About" << "Label3" << "" << QRect(33, 104, 194, 16);
    QTest::newRow("About: web") << "About" << "Label4" << "" << QRect(5, 120, 249, 16);
    QTest::newRow("About: bevel") << "About" << "Bevel1" << "" << QRect(22, 144, 217, 9);
    QTest::newRow("About: note") << "About" << "Label5" << "" << QRect(28, 160, 204, 49);
    QTest::newRow("About: bottom strip") << "About" << "RzPanel1" << "" << QRect(0, 221, 260, 43);
    QTest::newRow("About: OK") << "About" << "BitBtn1" << "RzPanel1" << QRect(85, 5, 89, 33);
    // clang-format on
}

void TestInfoWindows::geometry()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QString, holder);
    QFETCH(QRect, rect);
    const auto form = makeWindow(window, m_form.get());
    // The search goes through all levels below the window and finds widgets by object name, so
    // these names are part of what the tests fix: renaming one makes its rows fail here.
    auto *widget = form->findChild<QWidget *>(object);
    QVERIFY(widget);
    if (holder.isEmpty())
        QCOMPARE(widget->parentWidget(), form.get());
    else
        QCOMPARE(widget->parentWidget()->objectName(), holder);
    QCOMPARE(widget->geometry(), rect);
    // Labels have a fixed size: a long text must not make them grow.
    if (qobject_cast<QLabel *>(widget)) {
        QCOMPARE(widget->minimumSize(), rect.size());
        QCOMPARE(widget->maximumSize(), rect.size());
    }
}

void TestInfoWindows::texts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");
    // The horizontal flag only, or -1 for a button, for which the alignment and width checks are
    // left out.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("pixelSize");
    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    // clang-format off
    QTest::newRow("Help: line 1") << "Help" << "Label1" << "* Click on WAV file in the listbox to play the file once." << left << 13;
    QTest::newRow("Help: line 2") << "Help" << "Label2" << "* Right click on a WAV file to play it continuously." << left << 13;
    QTest::newRow("Help: line 3") << "Help" << "Label3" << "* Double click on a WAV file to activate the editor." << left << 13;
    QTest::newRow("Help: line 4") << "Help" << "Label4" << "* Specify an editor by selecting \"File|Options...\" from the menu." << left << 13;
    QTest::newRow("Help: line 5") << "Help" << "Label5" << "* Everything else is self-explanatory! :-)" << left << 13;
    QTest::newRow("Help: Enjoy") << "Help" << "RzLabel1" << "Enjoy!" << centre << 19;
    QTest::newRow("Help: author") << "Help" << "Label6" << "Contact the Tunewren developers on GitHub" << centre << 13;
    QTest::newRow("Help: updates") << "Help" << "Label7" << "Updates: https://github.com/tunewren/tunewren" << centre << 13;
    QTest::newRow("Help: OK") << "Help" << "BitBtn1" << "OK" << -1 << 13;
    QTest::newRow("About: title") << "About" << "RzLabel1" << "Tunewren" << left << 29;
    QTest::newRow("About: version") << "About" << "Label2" << "Version 2.1b-32" << centre << 13;
    QTest::newRow("About: credit") << "About" << "Label1" << "By its authors" << centre << 19;
    QTest::newRow("About: contact") << "About" << "Label3" << "Report problems on GitHub:" << centre << 13;
    QTest::newRow("About: web") << "About" << "Label4" << "https://github.com/tunewren/tunewren" << centre << 13;
    QTest::newRow("About: note") << "About" << "Label5" << "" << left << 13;
    QTest::newRow("About: OK") << "About" << "BitBtn1" << "OK" << -1 << 13;
    // clang-format on
}

void TestInfoWindows::texts()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, pixelSize);
    const auto form = makeWindow(window, m_form.get());
    auto *widget = form->findChild<QWidget *>(object);
    QVERIFY(widget);
    // Read as a property, so that labels and buttons, which are different classes, go through the
    // same code.
    QCOMPARE(widget->property("text").toString(), text);
    // This is the family that was asked for, not the one found: it holds on a system without Arial
    // too. The width check at the end measures with whatever font the system puts in its place.
    QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
    QCOMPARE(widget->font().pixelSize(), pixelSize);
    QVERIFY(!widget->font().bold() && !widget->font().italic());
    QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(Qt::black));
    if (alignment < 0)
        return;
    const auto actual = widget->property("alignment").value<Qt::Alignment>();
    // The property holds vertical bits as well, so they are masked off before the comparison; the
    // top alignment is checked on its own.
    QCOMPARE(int(actual & Qt::AlignHorizontal_Mask), alignment);
    QVERIFY(actual & Qt::AlignTop);
    // It is too easy to write a line that its fixed-size label then cuts off.
    QVERIFY2(widget->fontMetrics().horizontalAdvance(text) <= widget->width(),
        qPrintable(
            QStringLiteral("%1 px wide").arg(widget->fontMetrics().horizontalAdvance(text))));
}

void TestInfoWindows::windowLook_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    // clang-format off
    QTest::newRow("Help") << "Help" << "Tunewren Help" << QSize(427, 279);
    QTest::newRow("About") << "About" << "About Tunewren" << QSize(260, 264);
    // clang-format on
}

void TestInfoWindows::windowLook()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    const auto form = makeWindow(window, m_form.get());
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->size(), clientSize);
    // Equal smallest and largest sizes are what keeps the user from resizing the window. All three
    // sizes are those of the client area, without the window manager's frame.
    QCOMPARE(form->minimumSize(), clientSize);
    QCOMPARE(form->maximumSize(), clientSize);
    QVERIFY(!(form->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form->parentWidget(), m_form.get());
    QCOMPARE(form->font().pixelSize(), 13);
    auto *ok = form->findChild<TBitBtn *>(QStringLiteral("BitBtn1"));
    QVERIFY(ok);
    QCOMPARE(ok->Kind(), TBitBtn::bkOK);
    // The default button is the one Enter presses, which the "Enter" rows of closing() rely on.
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->ModalResult(), int(mrOk));
    // OK is the only button of its class, so there is no Cancel button beside it; the Cancel
    // result in closing() comes from the close box.
    QCOMPARE(form->findChildren<TBitBtn *>().size(), 1);
}

void TestInfoWindows::shadowLabels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("style");
    QTest::newRow("Help: Enjoy in shadow style") << "Help" << int(TRzLabel::tsShadow);
    QTest::newRow("About: title in recessed style") << "About" << int(TRzLabel::tsRecessed);
}

void TestInfoWindows::shadowLabels()
{
    QFETCH(QString, window);
    QFETCH(int, style);
    const auto form = makeWindow(window, m_form.get());
    auto *label = form->findChild<TRzLabel *>(QStringLiteral("RzLabel1"));
    QVERIFY(label);
    QCOMPARE(int(label->TextStyle()), style);
    // The same depth as the { 2, 2 } offset in labelStyleDrawing_data(). That test leaves the
    // depth at the label's default, so a new default has to be carried over to its rows.
    QCOMPARE(label->ShadowDepth(), 2);
    // A disabled label would draw its text in the palette's disabled colour.
    QVERIFY(label->isEnabled());
}

void TestInfoWindows::aboutShowsTheProgramIcon()
{
    TAboutForm about(m_form.get());
    const QImage shown = about.Image1->pixmap().toImage();
    const QImage icon = Pictures::pixmap(QStringLiteral("tunewren"), QSize(32, 32)).toImage();
    // Without this check a missing picture could pass, as two null images compare equal.
    QVERIFY(!icon.isNull());
    // Images in different pixel formats do not compare equal even when they look the same, so both
    // sides are brought to one format first.
    QCOMPARE(
        shown.convertToFormat(QImage::Format_ARGB32), icon.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(
        m_form->windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
        icon.convertToFormat(QImage::Format_ARGB32));
}

void TestInfoWindows::frames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    // Counted from the top left of the object, not of the window; frames() translates it.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("role"); // a colour role of the window, or -1 for white
    const int face = QPalette::Window;
    const int light = QPalette::Light;
    const int dark = QPalette::Dark;
    // clang-format off
    QTest::newRow("Help frame: outer margin") << "Help" << "RzPanel2" << QPoint(3, 100) << face;
    QTest::newRow("Help frame: margin corner") << "Help" << "RzPanel2" << QPoint(0, 0) << face;
    // The frame lies just outside the white page. The page covers columns 5 to 421 and rows 5 to
    // 224, so the lines run at 4 on the near sides and at column 422 and row 225 on the far ones.
    QTest::newRow("Help frame: top line") << "Help" << "RzPanel2" << QPoint(200, 4) << dark;
    QTest::newRow("Help frame: left line") << "Help" << "RzPanel2" << QPoint(4, 100) << dark;
    QTest::newRow("Help frame: top-left corner") << "Help" << "RzPanel2" << QPoint(4, 4) << dark;
    QTest::newRow("Help frame: bottom line") << "Help" << "RzPanel2" << QPoint(200, 225) << light;
    QTest::newRow("Help frame: right line") << "Help" << "RzPanel2" << QPoint(422, 100) << light;
    QTest::newRow("Help frame: bottom-right corner") << "Help" << "RzPanel2" << QPoint(422, 225) << light;
    QTest::newRow("Help frame: margin below line") << "Help" << "RzPanel2" << QPoint(200, 226) << face;
    QTest::newRow("Help frame: margin right of line") << "Help" << "RzPanel2" << QPoint(426, 100) << face;
    QTest::newRow("Help page: white") << "Help" << "RzPanel3" << QPoint(0, 0) << -1;
    QTest::newRow("Help strip: highlight row") << "Help" << "RzPanel1" << QPoint(10, 0) << light;
    QTest::newRow("Help strip: shadow row") << "Help" << "RzPanel1" << QPoint(400, 1) << dark;
    QTest::newRow("Help strip: below the line") << "Help" << "RzPanel1" << QPoint(10, 2) << face;
    // Row 48 is the last of a strip 49 pixels high. Row 42 of the About strip and column 259 of
    // its 260 are last ones in the same way, so a frame drawn all round would show there.
    QTest::newRow("Help strip: no bottom line") << "Help" << "RzPanel1" << QPoint(10, 48) << face;
    QTest::newRow("Help strip: no side line") << "Help" << "RzPanel1" << QPoint(0, 20) << face;
    QTest::newRow("About strip: highlight row") << "About" << "RzPanel1" << QPoint(0, 0) << light;
    QTest::newRow("About strip: shadow row") << "About" << "RzPanel1" << QPoint(259, 1) << dark;
    QTest::newRow("About strip: no bottom line") << "About" << "RzPanel1" << QPoint(10, 42) << face;
    QTest::newRow("About bevel: above the line") << "About" << "Bevel1" << QPoint(100, 6) << face;
    // The bevel is 9 pixels high and its line takes the last two rows, 7 and 8.
    QTest::newRow("About bevel: shadow row") << "About" << "Bevel1" << QPoint(0, 7) << dark;
    QTest::newRow("About bevel: highlight row") << "About" << "Bevel1" << QPoint(216, 8) << light;
    // clang-format on
}

void TestInfoWindows::frames()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QPoint, pixel);
    QFETCH(int, role);
    const auto form = makeWindow(window, m_form.get());
    auto *widget = form->findChild<QWidget *>(object);
    QVERIFY(widget);
    const QPalette &palette = form->palette();
    // Each role must show as its own colour, or the lines could not be told apart.
    QVERIFY(palette.color(QPalette::Light) != palette.color(QPalette::Window));
    QVERIFY(palette.color(QPalette::Dark) != palette.color(QPalette::Window));
    // The whole window is grabbed rather than the one widget, so the pixel is checked as it looks
    // with parents and children drawn together.
    const QImage image = form->grab().toImage();
    // For example, pixel (10, 0) of the Help strip, which sits at (0, 230), is looked up at (10,
    // 230). The white page's (0, 0) becomes (5, 5) by way of the panel that holds it.
    const QPoint at = widget->mapTo(form.get(), pixel);
    const QColor expected = role < 0 ? QColor(Qt::white) : palette.color(QPalette::ColorRole(role));
    QCOMPARE(QColor(image.pixel(at)).name(), expected.name());
}

void TestInfoWindows::labelStyleDrawing_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<Copies>("copies");
    // clang-format off
    QTest::newRow("plain") << int(TRzLabel::tsNone) << true << Copies {};
    // Order matters where copies overlap: the later one covers the earlier, so swapping the two
    // entries describes a different picture.
    QTest::newRow("recessed: light down-right, then shadow up-left") << int(TRzLabel::tsRecessed) << true << Copies { { QPalette::Light, { 1, 1 } }, { QPalette::Dark, { -1, -1 } } };
    QTest::newRow("raised: light up-left, then shadow down-right") << int(TRzLabel::tsRaised) << true << Copies { { QPalette::Light, { -1, -1 } }, { QPalette::Dark, { 1, 1 } } };
    QTest::newRow("shadow: 2 pixels down-right") << int(TRzLabel::tsShadow) << true << Copies { { QPalette::Dark, { 2, 2 } } };
    QTest::newRow("shadow, disabled: grey text") << int(TRzLabel::tsShadow) << false << Copies { { QPalette::Dark, { 2, 2 } } };
    // clang-format on
}

void TestInfoWindows::labelStyleDrawing()
{
    QFETCH(int, style);
    QFETCH(bool, enabled);
    QFETCH(Copies, copies);
    // Where the plain text's pixels lie tells where each copy must show.
    const QImage plain = renderLabel(TRzLabel::tsNone, true);
    const QColor background = labelPalette().color(QPalette::Window);
    // The bounds check is needed because a copy's offset can lead outside the image: for the
    // shadow style, pixel (0, 0) asks about (-2, -2).
    auto isText = [&](QPoint p) {
        return plain.rect().contains(p) && QColor(plain.pixel(p)) != background;
    };
    const QImage drawn = renderLabel(TRzLabel::TTextStyle(style), enabled);
    QCOMPARE(drawn.size(), plain.size());
    const QColor text = enabled ? labelPalette().color(QPalette::Active, QPalette::WindowText)
                                : labelPalette().color(QPalette::Disabled, QPalette::WindowText);
    int textPixels = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QPoint p(x, y);
            QColor expected = background;
            // Runs through all copies without stopping, so the last one that covers the pixel
            // decides, just as later drawing hides earlier drawing. In the recessed style, a pixel
            // with text both one step up-left and one step down-right of it is expected dark, not
            // light.
            for (const auto &[role, offset] : copies) {
                // A copy moved by an offset shows at a pixel when the plain text covers the point
                // that offset back.
                if (isText(p - offset))
                    expected = labelPalette().color(QPalette::Active, role);
            }
            // Checked after the copies, because the text itself is drawn on top of them.
            if (isText(p)) {
                expected = text;
                ++textPixels;
            }
            if (QColor(drawn.pixel(p)).name() != expected.name())
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(drawn.pixel(p)).name(), expected.name())));
        }
    }
    // An empty drawing would match the background everywhere and pass, so a fair number of text
    // pixels has to have been seen.
    QVERIFY(textPixels > 50);
}

void TestInfoWindows::closing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    for (const char *window : { "Help", "About" }) {
        const QString name = QString::fromLatin1(window);
        // clang-format off
        QTest::addRow("%s: Enter presses OK", window) << name << "Enter" << int(mrOk);
        QTest::addRow("%s: OK button", window) << name << "OK" << int(mrOk);
        // The result here comes from the close box that ends the row; that Escape left the window
        // open is told by stayedOpen in closing().
        QTest::addRow("%s: Escape does nothing, then the close box", window) << name << "Escape" << int(mrCancel);
        QTest::addRow("%s: close box answers Cancel", window) << name << "close" << int(mrCancel);
        // clang-format on
    }
}

void TestInfoWindows::closing()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(int, result);
    const auto form = makeWindow(window, m_form.get());
    ModalAnswerer answerer;
    // Starts as true because only the Escape answer sets it; the other rows must pass the check
    // below untouched.
    bool stayedOpen = true;
    if (how == QLatin1String("Enter")) {
        answerer.answerKey(Qt::Key_Return);
    } else if (how == QLatin1String("OK")) {
        answerer.answerButton(QStringLiteral("OK"));
    } else if (how == QLatin1String("Escape")) {
        // The answers are set up before ShowModal(), which does not return until the window is
        // closed. This one therefore has to close the window itself once Escape has been tried.
        answerer.answer([&](QWidget *modal) {
            // The key goes to the focused widget, where a real key press would arrive, or to the
            // window when nothing has the focus.
            QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(target, Qt::Key_Escape);
            stayedOpen = modal->isVisible();
            modal->close();
        });
    } else {
        answerer.answerClose();
    }
    QCOMPARE(form->ShowModal(), result);
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(stayedOpen);
    QCOMPARE(form->ModalResult(), result);
    QVERIFY(!form->isVisible());
}

void TestInfoWindows::commandShowsAndDestroysWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("byCloseBox");
    // clang-format off
    QTest::newRow("Help, closed by Enter") << "Help" << "TfrmHelpForm" << "Tunewren Help" << false;
    QTest::newRow("Help, closed by the close box") << "Help" << "TfrmHelpForm" << "Tunewren Help" << true;
    QTest::newRow("About, closed by Enter") << "About" << "TAboutForm" << "About Tunewren" << false;
    QTest::newRow("About, closed by the close box") << "About" << "TAboutForm" << "About Tunewren" << true;
    // clang-format on
}

void TestInfoWindows::commandShowsAndDestroysWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(bool, byCloseBox);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    ModalAnswerer answerer;
    // A QPointer turns null when its widget is destroyed, which is how the loop sees that the
    // window is gone. Plain pointers do for the owners, as the main form outlives the test
    // function.
    QList<QPointer<QWidget>> opened;
    QList<QWidget *> owners;
    QList<QPoint> centreOffsets;
    // Twice, since a second opening must build a fresh window.
    for (int i = 0; i < 2; ++i) {
        // The answer only records what it sees and the checks follow later: a failing QVERIFY
        // returns from the function it stands in, which here would be the lambda, with the window
        // still open.
        answerer.answer([&](QWidget *modal) {
            opened.append(modal);
            owners.append(modal->parentWidget());
            // Centred as far as the window frame's own width allows.
            const QPoint offset = modal->geometry().center() - modal->screen()->geometry().center();
            const QRect frame = modal->frameGeometry();
            const QRect client = modal->geometry();
            // What is left of the distance after the frame's extra size is taken off. With a frame
            // 8 pixels wider than the client area, a distance of 4 counts as 0 and one of 10 as 2,
            // which the limit of 1 below refuses.
            centreOffsets.append(
                QPoint(qMax(0, qAbs(offset.x()) - (frame.width() - client.width())),
                    qMax(0, qAbs(offset.y()) - (frame.height() - client.height()))));
            if (byCloseBox)
                modal->close();
            else
                QTest::keyClick(
                    modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
        });
        commandOf(m_form.get(), window)->trigger();
        QVERIFY(answerer.waitAllAnswered());
        // Each trigger opens exactly one window.
        QCOMPARE(opened.size(), i + 1);
        QVERIFY2(opened.last().isNull(), "the window outlived its command");
    }
    // Counts every modal window the answerer met, so an unexpected message box would show up here.
    QCOMPARE(answerer.seen().size(), 2);
    for (const ModalAnswerer::Seen &seen : answerer.seen()) {
        QCOMPARE(seen.className, className);
        QCOMPARE(seen.title, caption);
    }
    QCOMPARE(owners, (QList<QWidget *> { m_form.get(), m_form.get() }));
    for (const QPoint &offset : centreOffsets)
        QVERIFY2(offset.x() <= 1 && offset.y() <= 1, "not centred on the screen");
    // Looks through all levels below the main form, so a window that was merely hidden would be
    // found.
    QVERIFY(m_form->findChildren<TForm *>().isEmpty());
}

void TestInfoWindows::playbackGoesOn_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loop");
    // clang-format off
    QTest::newRow("Help while a file plays once") << "Help" << "long.wav" << false;
    QTest::newRow("About while a file plays once") << "About" << "long.wav" << false;
    QTest::newRow("Help while a file loops") << "Help" << "short.wav" << true;
    QTest::newRow("About while a file loops") << "About" << "short.wav" << true;
    // clang-format on
}

void TestInfoWindows::playbackGoesOn()
{
    QFETCH(QString, window);
    QFETCH(QString, file);
    QFETCH(bool, loop);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    TFileListBox *list = m_form->FileListBox1;
    int index = -1;
    // The index stays -1 when the list does not hold the file, and the check below then stops the
    // test before anything is selected.
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Item(i) == file)
            index = i;
    }
    QVERIFY(index >= 0);
    list->setItemIndex(index);
    // The file and the loop mode are both chosen before the play is started.
    m_form->LoopMode = loop;
    m_form->DoPlayWav();
    QCOMPARE(m_form->MediaPlayer1->Mode(), int(mpPlaying));

    // A looping play wraps inside the player and tells each pass's end.
    QSignalSpy passEnds(m_form->MediaPlayer1, &TMediaPlayer::PassEnded);
    // Filled in while the window is open and checked after it has closed, so a failed expectation
    // cannot leave the window waiting for its answer.
    struct {
        bool timerOn = false;
        bool playerOpen = false;
        bool barMoved = false;
        bool restarted = false;
    } whileOpen;
    ModalAnswerer answerer;
    answerer.answer([&](QWidget *modal) {
        whileOpen.timerOn = m_form->Timer1->Enabled();
        whileOpen.playerOpen = m_form->MediaPlayer1->isOpen();
        const int percentAtOpen = m_form->ProgressBar1->Percent();
        // Any change counts, not only a rise, because the bar of a looping file can fall back when
        // a new pass begins. qWaitFor() keeps events running, so timers go on firing during the
        // wait, which ends at the first change.
        whileOpen.barMoved = QTest::qWaitFor(
            [&] { return m_form->ProgressBar1->Percent() != percentAtOpen; }, 10000);
        if (loop) {
            // Two passes of a quarter of a second take about half a second, far below the limit.
            // Asking for the playing mode as well makes sure that the player went on after the
            // last end.
            whileOpen.restarted = QTest::qWaitFor(
                [&] { return passEnds.size() >= 2 && m_form->MediaPlayer1->Mode() == mpPlaying; },
                10000);
        }
        // Closes the window only now, so that everything above was observed while it was open.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
    });
    commandOf(m_form.get(), window)->trigger();
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY(whileOpen.timerOn);
    QVERIFY(whileOpen.playerOpen);
    QVERIFY(whileOpen.barMoved);
    // Without looping the flag is never set, so one comparison serves both kinds of row.
    QCOMPARE(whileOpen.restarted, loop);
    // Closing the window leaves playback alone too.
    QVERIFY(m_form->Timer1->Enabled());
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->MediaPlayer1->FileName(), list->FileName());
}

// Widgets need a QApplication, which QTEST_MAIN creates here; the guiless and appless variants do
// not.
QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
