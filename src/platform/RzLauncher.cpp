/*
 * Sets up the launcher as a QObject owned by its parent.
 */
#include "platform/RzLauncher.h"

TRzLauncher::TRzLauncher(QObject *parent)
    : QObject(parent)
{
}

TRzLauncher::~TRzLauncher() = default;

void TRzLauncher::Launch()
{
}
