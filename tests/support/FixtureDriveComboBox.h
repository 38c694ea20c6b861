// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/browsers/DriveComboBox.h"
#include "platform/volumes/Volume.h"

#include <QList>

/// A volume selector that offers the test's volumes instead of the machine's.
class FixtureDriveComboBox : public TDriveComboBox {
public:
    using TDriveComboBox::TDriveComboBox;
    QList<Volume> volumes;

private:
    QList<Volume> availableVolumes() const override { return volumes; }
};
