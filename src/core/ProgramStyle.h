#pragma once

// The program's widget style: the style Qt would use anyway (the desktop's, or the one
// named with -style or QT_STYLE_OVERRIDE), with one change. The menu bar's overflow
// button gets its arrow only when that button is first drawn. Looking the picture up
// at once made Qt load every image-format plugin, and the libraries behind them, while
// the first window was being built, though the button shows only on a narrow window.
void InstallProgramStyle();
