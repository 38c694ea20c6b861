// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the Move/Copy location dialog again and again leaves nothing behind: what it
// builds goes with it, and what Qt keeps on its behalf (pictures in the pixmap cache) is
// found again by the next one instead of piling up.
#include "commands/Copyform.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/BitBtn.h"
#include "support/TestEnvironment.h"

#include <QListWidgetItem>
#include <QTest>

#include <functional>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using PictureOf = std::function<QIcon(TMoveForm *dialog)>;

} // namespace

class TestLocationDialogMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void reopeningKeepsNoMemory();
    void dialogsShareTheirPictures_data();
    void dialogsShareTheirPictures();

private:
    /// Opens the dialog over the owner as the commands do, lets it draw, and closes it.
    void openAndClose();

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_owner;
};

void TestLocationDialogMemory::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // A few lines in the folder list, each with its picture, one of them highlighted.
    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFolder(QStringLiteral("music/live"));
    m_env->createFolder(QStringLiteral("music/studio"));
    FolderPath::makeCurrent(music);
    m_owner = std::make_unique<QWidget>();
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
}

void TestLocationDialogMemory::cleanup()
{
    m_owner.reset();
    m_env.reset();
}

void TestLocationDialogMemory::openAndClose()
{
    auto dialog = std::make_unique<TMoveForm>(m_owner.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->DirectoryListBox1->setFocus();
    dialog->repaint();
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TestLocationDialogMemory::reopeningKeepsNoMemory()
{
#ifdef __GLIBC__
    // The first openings fill Qt's own lasting caches (fonts, style, glyphs).
    for (int i = 0; i < 50; ++i) {
        openAndClose();
        if (QTest::currentTestFailed())
            return;
    }
    const std::size_t before = mallinfo2().uordblks;
    constexpr int kOpenings = 200;
    for (int i = 0; i < kOpenings; ++i) {
        openAndClose();
        if (QTest::currentTestFailed())
            return;
    }
    const std::size_t after = mallinfo2().uordblks;
    const double perOpening = (double(after) - double(before)) / kOpenings;
    // Each opening used to keep about 8 KB; a few bytes of allocator noise are no growth.
    QVERIFY2(
        perOpening < 1024, qPrintable(QStringLiteral("%1 bytes kept per opening").arg(perOpening)));
#else
    QSKIP("Needs glibc's mallinfo2() to read the memory in use");
#endif
}

void TestLocationDialogMemory::dialogsShareTheirPictures_data()
{
    QTest::addColumn<PictureOf>("pictureOf");
    // clang-format off
    QTest::newRow("OK button") << PictureOf([](TMoveForm *dialog) { return dialog->BitBtn1->icon(); });
    QTest::newRow("Cancel button") << PictureOf([](TMoveForm *dialog) { return dialog->BitBtn2->icon(); });
    QTest::newRow("volume entry") << PictureOf([](TMoveForm *dialog) { return dialog->DriveComboBox1->itemIcon(dialog->DriveComboBox1->currentIndex()); });
    QTest::newRow("open folder line") << PictureOf([](TMoveForm *dialog) { QListWidget *list = dialog->DirectoryListBox1; return list->item(list->currentRow())->icon(); });
    QTest::newRow("sub-folder line") << PictureOf([](TMoveForm *dialog) { QListWidget *list = dialog->DirectoryListBox1; return list->item(list->count() - 1)->icon(); });
    // clang-format on
}

void TestLocationDialogMemory::dialogsShareTheirPictures()
{
    // Qt keeps each pixmap an icon draws under that pixmap's identity: a picture rendered
    // anew for every dialog would leave a new entry in its cache at every opening.
    QFETCH(PictureOf, pictureOf);
    TMoveForm first(m_owner.get());
    const QIcon shownFirst = pictureOf(&first);
    QVERIFY(!shownFirst.isNull());
    TMoveForm second(m_owner.get());
    QCOMPARE(pictureOf(&second).cacheKey(), shownFirst.cacheKey());
}

QTEST_MAIN(TestLocationDialogMemory)
#include "tst_locationdialogmemory.moc"
