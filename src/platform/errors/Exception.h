// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// Base of every error that reaches the user through the application's error box.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    /// The text the error box shows (it adds the closing full stop itself).
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// The audio player refused an operation.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

/// The system has no timer left to give.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
