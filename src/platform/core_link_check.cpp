// SPDX-License-Identifier: GPL-3.0-or-later
// Linked with every object of tunewren_core and nothing above Qt Core: it exists only to
// fail the build when the bottom layers reach for Qt Gui or Qt Widgets.
int main()
{
    return 0;
}
