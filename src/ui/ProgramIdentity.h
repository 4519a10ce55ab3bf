// The name the desktop knows every window of the program by: the id of its desktop entry
// (the window class on X11, the application id on Wayland) and the icon of that name.
#pragma once

#include <string>

// Before the toolkit opens the display: the window system reads the id from there. The
// name is what screen readers call the program.
void NameProgram(const std::string &name);
// Once the display is open: the icon and, on X11, the class of every window made after.
void ShowProgramIdentity();
