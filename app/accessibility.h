#pragma once

// What assistive technology is told beyond Qt's defaults: the main window is
// a frame, and a combination box is named by its label (Qt on Linux names it
// by its value). Installed once for the program; calling again does nothing.
void installAccessibility();
