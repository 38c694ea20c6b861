// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// How the desktop knows the program: the application name (X11's WM_CLASS, which the
/// desktop entry's StartupWMClass matches) and the desktop entry's id (Wayland's app_id),
/// so that docks and task bars pair the windows with the launcher and its icon.
namespace ProgramIdentity {

/// The desktop entry's file name without ".desktop".
inline constexpr char kDesktopFileName[] = "io.github.tunewren.Tunewren";
/// The application name; also the executable's name.
inline constexpr char kApplicationName[] = "tunewren";

/// Sets both on the application. Call once the QGuiApplication exists, before any window.
void apply();

} // namespace ProgramIdentity
