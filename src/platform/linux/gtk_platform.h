#pragma once

// The GTK, GIO and WebKitGTK implementations of the platform seams, put in
// place by the desktop host at start-up.

namespace tn::platform::linux_desktop {

// Installs the file manager (D-Bus), screen capture (GDK), web engine
// version and secret store (libsecret) implementations. Needs GTK to be initialised.
void install_desktop_platform();

} // namespace tn::platform::linux_desktop
