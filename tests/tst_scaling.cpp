// SPDX-License-Identifier: GPL-3.0-or-later
// Every window at the desktop's scale factor: ctest runs this test at QT_SCALE_FACTOR 1, 1.5
// and 2. The windows must really be scaled, no control may be cut off by what holds it or
// cover a neighbour, and every picture must be drawn for the scaled pixels, not blown up.
#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "commands/Rename.h"
#include "info/About.h"
#include "info/Helpwin.h"
#include "platform/forms/Application.h"
#include "platform/forms/MessageDialog.h"
#include "settings/Options.h"
#include "support/MainFormFixture.h"
#include "support/ModalActions.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

namespace {

/// The scale factor this run was started with.
qreal requestedScale()
{
    // An unset variable, or one that is not a number, leaves ok false, so a run started by hand
    // without it is checked at 1.0.
    bool ok = false;
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

// Falls back on the class name, so that a fault in a widget without an object name still says what
// it is about.
QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

/// Qt's own parts of a composite widget (a scroll area's viewport and bars, …) are laid
/// out by Qt; only what the program places is checked.
bool placedByUs(const QWidget *widget)
{
    // The parent is used without a check, so the widget must have one. Both callers pass results
    // of findChildren(), which do; the window itself is never passed here.
    return !widget->objectName().startsWith(QLatin1String("qt_"))
        && !widget->parentWidget()->inherits("QAbstractScrollArea")
        && !widget->parentWidget()->inherits("QComboBox");
}

QList<QWidget *> visibleChildrenOf(const QWidget *holder)
{
    QList<QWidget *> children;
    for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own is placed on the screen, not in the holder, so its
        // geometry cannot be compared with the holder's. A hidden child covers nothing.
        if (!child->isWindow() && child->isVisible() && placedByUs(child))
            children.append(child);
    }
    return children;
}

/// Whether @p icon holds a picture of at least @p size device pixels, so that drawing it
/// at @p size never enlarges a smaller one.
bool sharpAt(const QIcon &icon, QSize size)
{
    for (const QSize available : icon.availableSizes()) {
        // One picture must be large enough both ways: 48 x 32 does not serve 48 x 48. An icon that
        // lists no sizes at all counts as not sharp.
        if (available.width() >= size.width() && available.height() >= size.height())
            return true;
    }
    return false;
}

void checkIcon(
    QStringList &faults, const QString &where, const QIcon &icon, QSize logical, qreal scale)
{
    if (icon.isNull())
        return;
    // The product is taken in floating point and then rounded to whole pixels: a 16 x 16 icon at
    // 1.5 needs 24 x 24.
    const QSize needed = (QSizeF(logical) * scale).toSize();
    if (!sharpAt(icon, needed)) {
        faults << QStringLiteral("%1: its picture has no %2 x %3 version")
                      .arg(where)
                      .arg(needed.width())
                      .arg(needed.height());
    }
}

void checkPictures(QStringList &faults, QWidget *widget, qreal scale)
{
    const QString name = nameOf(widget);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QPixmap picture = label->pixmap();
        // A label that shows text has a null pixmap and is passed over. A ratio above the scale is
        // accepted, since such a picture is shrunk and not enlarged.
        if (!picture.isNull() && picture.devicePixelRatio() < scale) {
            faults << QStringLiteral("%1: its picture is drawn for a pixel ratio of %2")
                          .arg(name)
                          .arg(picture.devicePixelRatio());
        }
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        checkIcon(faults, name, button->icon(), button->iconSize(), scale);
    // Stays null for a widget that is neither a view nor a combo box, and the row check below is
    // then skipped.
    const QAbstractItemModel *model = nullptr;
    QSize iconSize;
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        model = view->model();
        // A view with no icon size set reports an invalid, negative size, which every listed
        // picture would satisfy; 16 x 16 is checked instead.
        iconSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        model = combo->model();
        iconSize = combo->iconSize();
    }
    if (model) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant decoration = model->index(row, 0).data(Qt::DecorationRole);
            // A row without a decoration yields a null icon here, which checkIcon passes over.
            checkIcon(faults, QStringLiteral("%1, row %2").arg(name).arg(row),
                decoration.value<QIcon>(), iconSize, scale);
        }
    }
}

/// What is wrong with @p window at @p scale: a control reaching out of its holder, two
/// neighbours on top of each other, a picture blown up from fewer pixels.
QStringList layoutFaults(QWidget *window, qreal scale)
{
    QStringList faults;
    // Checked first because the rest proves little otherwise: a window left at ratio 1 in a run at
    // 1.5 would only show that the unscaled layout fits.
    if (!qFuzzyCompare(window->devicePixelRatio(), scale)) {
        faults << QStringLiteral("%1 is drawn at a pixel ratio of %2")
                      .arg(nameOf(window))
                      .arg(window->devicePixelRatio());
    }
    checkIcon(faults, QStringLiteral("window icon"), window->windowIcon(), QSize(32, 32), scale);
    // The window is a holder too, but is added by hand, as findChildren returns only what is below
    // it. The search goes down all levels, while each holder is later compared with its direct
    // children alone.
    QList<QWidget *> holders { window };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isWindow() && widget->isVisible() && placedByUs(widget))
            holders.append(widget);
    }
    for (QWidget *holder : holders) {
        checkPictures(faults, holder, scale);
        const QList<QWidget *> children = visibleChildrenOf(holder);
        for (int i = 0; i < children.size(); ++i) {
            const QRect place = children[i]->geometry();
            // A child's geometry is in its holder's coordinates, as is rect(), so the two compare
            // directly. Touching the edge is allowed: in a holder 100 wide, a child at x 60 may be
            // 40 wide, but not 41.
            if (!holder->rect().contains(place)) {
                QString text;
                QDebug(&text).nospace().noquote()
                    << nameOf(children[i]) << " at " << place << " is cut off by " << nameOf(holder)
                    << " of " << holder->size();
                faults << text;
            }
            // Starting after i compares each pair once: for three children 0-1, 0-2 and 1-2.
            // Neighbours that merely touch do not intersect.
            for (int j = i + 1; j < children.size(); ++j) {
                if (place.intersects(children[j]->geometry())) {
                    faults << QStringLiteral("%1 and %2 overlap in %3")
                                  .arg(nameOf(children[i]), nameOf(children[j]), nameOf(holder));
                }
            }
        }
    }
    return faults;
}

std::unique_ptr<TForm> makeDialog(const QString &kind, QWidget *owner)
{
    if (kind == QLatin1String("Rename"))
        return std::make_unique<TRenameForm>(owner);
    if (kind == QLatin1String("Move"))
        return std::make_unique<TMoveForm>(owner);
    if (kind == QLatin1String("Options"))
        return std::make_unique<TfrmOptions>(owner);
    if (kind == QLatin1String("Help"))
        return std::make_unique<TfrmHelpForm>(owner);
    // Any kind not matched above gives the About form, so a row added to dialogs_data() needs its
    // own branch here.
    return std::make_unique<TAboutForm>(owner);
}

} // namespace

// Each test gathers the faults of a window into one list and fails once at the end, so a single
// run reports them all.
class TestScaling : public MainFormFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void mainWindow();
    void dialogs_data();
    void dialogs();
    void messages_data();
    void messages();
};

void TestScaling::init()
{
    // Sets up m_env, which the next line uses, so it has to come first.
    createEnvironment();
    m_env->createFile(QStringLiteral("songs/a.wav"));
    openMainForm();
    QVERIFY(showMainForm());
}

void TestScaling::cleanup()
{
    tearDown();
}

void TestScaling::mainWindow()
{
    const QStringList faults = layoutFaults(m_form.get(), requestedScale());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestScaling::dialogs_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "Rename", "Move", "Options", "Help", "About" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestScaling::dialogs()
{
    QFETCH(QString, kind);
    const std::unique_ptr<TForm> dialog = makeDialog(kind, m_form.get());
    dialog->show();
    // Visibility decides what layoutFaults looks at: in a dialog not yet shown it would find no
    // children and report nothing.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QStringList faults = layoutFaults(dialog.get(), requestedScale());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestScaling::messages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("information") << int(mtInformation) << QStringLiteral("Nothing to rename!");
    QTest::newRow("error") << int(mtError) << QStringLiteral("Unable to move /home/someone/a.wav to " "/media/stick/songs/a.wav: the volume is full");
    QTest::newRow("confirmation") << int(mtConfirmation) << QStringLiteral("Delete a.wav?");
    // No message type: the negative kind sends messages() to ShowException instead of MessageDlg.
    QTest::newRow("error box") << -1 << QStringLiteral("File access denied");
    // clang-format on
}

void TestScaling::messages()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QStringList faults;
    ModalAnswerer answerer;
    // Registered before the message opens, as the handler must run while it is up. The faults are
    // only collected here: a QVERIFY2 would return from the lambda alone and skip the Escape that
    // closes the message.
    answerer.answer([&](QWidget *modal) {
        faults = layoutFaults(modal, requestedScale());
        act(modal, PressEscape);
    });
    if (kind < 0)
        TApplication::ShowException(text);
    else
        MessageDlg(text, TMsgDlgType(kind));
    // An empty list could also mean that the handler never ran, so this comes before the faults
    // are judged.
    QVERIFY(answerer.waitAllAnswered());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Widgets need a full QApplication, which the guiless variant does not create.
QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
