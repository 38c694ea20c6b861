// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/analysis/WaveformColumn.h"
#include "platform/forms/Form.h"

#include "moc_RzProgressBar.cpp"
