// The renderer GTK draws the program's windows with: its cairo renderer where OpenGL itself
// is drawn in software (see Renderer.cpp). Called once the display is open, before the
// first window.
#pragma once

void ChooseRenderer();
