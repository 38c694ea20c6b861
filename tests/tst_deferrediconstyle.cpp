// SPDX-License-Identifier: GPL-3.0-or-later
// The application's style reads the extension buttons' icons only when they are drawn, so
// that a menu bar loads no image-format plugin, and looks exactly as the style it wraps.
#include "platform/forms/DeferredIconStyle.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

// Searches this process's memory map for a path with /imageformats/ in it, the folder name Qt uses
// for its image-format plugins, so a plugin counts once its library is mapped, whichever code
// loaded it. It needs Linux's /proc. A map that cannot be read ends the whole run, because
// returning false would look like "no plugin loaded".
bool imagePluginMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("/imageformats/");
}

/// A window with what the main window has: a menu bar, a list, a selector and buttons.
std::unique_ptr<QMainWindow> sampleWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window->menuBar()->addMenu(QStringLiteral("&Help"));
    auto *client = new QWidget(window.get());
    auto *list = new QListWidget(client);
    list->addItems({ QStringLiteral("take1.wav"), QStringLiteral("take2.wav") });
    list->setGeometry(4, 4, 200, 120);
    auto *selector = new QComboBox(client);
    selector->addItem(QStringLiteral("/"));
    selector->setGeometry(4, 130, 200, 22);
    auto *button = new QPushButton(QStringLiteral("&Rename"), client);
    button->setGeometry(210, 4, 97, 25);
    window->setCentralWidget(client);
    // Both windows get the same size, because windowsLookAsUnderTheWrappedStyle compares whole
    // images.
    window->setFixedSize(398, 342);
    return window;
}

// Gives a null image if the window is not exposed in time. Callers check for that, or two failed
// shots would compare as equal.
QImage shot(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QImage();
    return window.grab().toImage();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and aMenuBarLoadsNoImagePlugin must stay
// first: a plugin mapped by another test would make its opening check fail.
class TestDeferredIconStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMenuBarLoadsNoImagePlugin();
    void theIconIsTheWrappedStylesWhenDrawn_data();
    void theIconIsTheWrappedStylesWhenDrawn();
    void windowsLookAsUnderTheWrappedStyle();

private:
    TestEnvironment m_environment;
};

void TestDeferredIconStyle::aMenuBarLoadsNoImagePlugin()
{
    // First in this process, before anything else has read a picture from a file.
    QVERIFY(!imagePluginMapped());
    // The application takes ownership of the style and deletes the one it had.
    QApplication::setStyle(new DeferredIconStyle);
    const auto window = sampleWindow();
    QVERIFY(!shot(*window).isNull());
    QVERIFY2(!imagePluginMapped(), "making and showing a menu bar loaded an image plugin");
}

void TestDeferredIconStyle::theIconIsTheWrappedStylesWhenDrawn_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("which");
    QTest::newRow("horizontal extension") << QStyle::SP_ToolBarHorizontalExtensionButton;
    QTest::newRow("vertical extension") << QStyle::SP_ToolBarVerticalExtensionButton;
    QTest::newRow("another icon, passed through") << QStyle::SP_ArrowUp;
}

void TestDeferredIconStyle::theIconIsTheWrappedStylesWhenDrawn()
{
    QFETCH(QStyle::StandardPixmap, which);
    DeferredIconStyle style;
    const QIcon deferred = style.standardIcon(which);
    // Asks the very style that the proxy wraps, so both icons have one source and can be compared
    // pixel for pixel.
    const QIcon original = style.baseStyle()->standardIcon(which);
    QVERIFY(!original.isNull());
    QVERIFY(!deferred.isNull());
    QCOMPARE(deferred.availableSizes(), original.availableSizes());
    for (const int side : { 16, 32 }) {
        const QSize size(side, side);
        QCOMPARE(deferred.actualSize(size), original.actualSize(size));
        QCOMPARE(deferred.pixmap(size).toImage(), original.pixmap(size).toImage());
        QCOMPARE(deferred.pixmap(size, QIcon::Disabled).toImage(),
            original.pixmap(size, QIcon::Disabled).toImage());
    }
    const QIcon copy = deferred; // shares, and a detached copy draws the same
    QIcon detached = copy;
    // The other two icons still share the engine, so detach() has to clone it; this is what tests
    // the engine's own copying.
    detached.detach();
    QCOMPARE(detached.pixmap(QSize(16, 16)).toImage(), original.pixmap(QSize(16, 16)).toImage());
}

void TestDeferredIconStyle::windowsLookAsUnderTheWrappedStyle()
{
    // Only the name is kept from the temporary style, and a fresh plain style is made from it.
    const QString wrapped = DeferredIconStyle().baseStyle()->name();
    QApplication::setStyle(QStyleFactory::create(wrapped));
    const auto plain = sampleWindow();
    // Taken before the next setStyle, which would restyle this window too.
    const QImage expected = shot(*plain);
    QVERIFY(!expected.isNull());

    QApplication::setStyle(new DeferredIconStyle);
    const auto deferred = sampleWindow();
    const QImage actual = shot(*deferred);
    QCOMPARE(actual, expected);
}

QTEST_MAIN(TestDeferredIconStyle)
#include "tst_deferrediconstyle.moc"
