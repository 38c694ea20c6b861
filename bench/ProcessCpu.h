// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// This process's CPU time (user and system), in seconds.
double cpuSeconds();

/// This process's CPU over @p seconds, in percent of one core, while the calling (UI) thread
/// wakes every 100 ms to run its events, as the progress timer makes it do.
double cpuPercentOver(int seconds);
