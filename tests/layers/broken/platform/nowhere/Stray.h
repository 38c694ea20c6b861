// SPDX-License-Identifier: GPL-3.0-or-later
// refused in the whole file: platform/nowhere has no row in the layer table
