// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MainFormFixture.h"

#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"
#include "support/WavFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

// Runs the main window over a scratch folder that lasts for one case. createEnvironment() has to
// come first, because openMainForm(), showFiles() and path() use m_env, and openMainForm() before
// whatever uses m_form. The helpers then act on the window's own controls, and tearDown() lets
// both go in reverse order.
MainFormFixture::MainFormFixture() = default;

MainFormFixture::~MainFormFixture() = default;

void MainFormFixture::createEnvironment()
{
    m_env = std::make_unique<TestEnvironment>();
}

void MainFormFixture::openMainForm()
{
    QDir::setCurrent(m_env->path());
    m_form = std::make_unique<TMainForm>();
    TApplication::setMainForm(m_form.get());
}

bool MainFormFixture::showMainForm()
{
    m_form->show();
    return QTest::qWaitForWindowExposed(m_form.get());
}

void MainFormFixture::runCommand(const QString &name)
{
    if (auto *button = m_form->findChild<TSpeedButton *>(name)) {
        button->click();
        return;
    }
    auto *item = m_form->findChild<QAction *>(name);
    // A failure here returns from this function, not from the case that called it.
    QVERIFY2(item, qPrintable(QStringLiteral("no button or menu item %1").arg(name)));
    item->trigger();
}

void MainFormFixture::tearDown()
{
    // The window goes first, while the folder it lists and plays from still exists.
    m_form.reset();
    // Null when a case ends before createEnvironment() has run.
    if (!m_env)
        return;
    // A case that protected the folder would keep it from being removed.
    ::chmod(QFile::encodeName(m_env->path()), 0700);
    m_env.reset();
}

void MainFormFixture::showFiles(int count, int selected, int top)
{
    const QByteArray wav = WavFixture::shortWavBytes();
    for (int i = 0; i < count; ++i)
        m_env->createFile(fileName(i), wav);
    // The files were made behind the open window's back, so it has to list the folder again.
    m_form->FileListBox1->rereadFolder();
    QCOMPARE(m_form->FileListBox1->Count(), count);
    m_form->FileListBox1->setItemIndex(selected);
    m_form->FileListBox1->setTopIndex(top);
    QCOMPARE(m_form->FileListBox1->TopIndex(), top);
}

bool MainFormFixture::playbackHalted() const
{
    return !m_form->MediaPlayer1->isOpen() && !m_form->Timer1->Enabled()
        && m_form->ProgressBar1->Percent() == 0;
}

void MainFormFixture::runNoticeHandler() const
{
    // Delivers the queued calls of this window alone; its other events, and those of other
    // objects, stay in the queue.
    QCoreApplication::sendPostedEvents(m_form.get(), QEvent::MetaCall);
}

QString MainFormFixture::path(const QString &name) const
{
    return m_env->path() + u'/' + name;
}

QString MainFormFixture::fileName(int index)
{
    // Padded to two digits, so that names sort by index up to 99: 7 gives "f07.wav", but 100 gives
    // "f100.wav", which sorts before "f11.wav".
    return QStringLiteral("f%1.wav").arg(index, 2, 10, QLatin1Char('0'));
}
