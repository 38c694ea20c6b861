// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Application.h"

#include "platform/errors/Exception.h"
#include "platform/forms/DeferredIconStyle.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QPointer>

namespace {

QString g_title = QStringLiteral("Tunewren");
QPointer<QWidget> g_mainForm;

} // namespace

QString TApplication::Title()
{
    return g_title;
}

void TApplication::setTitle(const QString &title)
{
    // Stored only: Qt's application display name would be appended to every window title.
    g_title = title;
}

QWidget *TApplication::MainForm()
{
    return g_mainForm;
}

void TApplication::setMainForm(QWidget *form)
{
    g_mainForm = form;
}

void TApplication::ShowException(const std::exception &error)
{
    if (auto *own = dynamic_cast<const Exception *>(&error))
        ShowException(own->message());
    else
        ShowException(QString::fromLocal8Bit(error.what()));
}

void TApplication::ShowException(const QString &message)
{
    // The full stop is added even after a message that already ends in one.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = g_mainForm;
    QMessageBox box(
        QMessageBox::Critical, g_title, message + QLatin1Char('.'), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

QFont TApplication::windowFont(int pixelSize)
{
    // Every window is laid out in pixels for Arial; fontconfig gives the metric-compatible
    // Liberation Sans where Arial itself is missing.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void TApplication::initializeLook()
{
    QApplication::setStyle(new DeferredIconStyle);
    QApplication::setFont(windowFont());
}
