// Prints an editor's text with its colours: the desktop's print dialog first (printer or
// PDF file, copies, page range), then the pages, laid out inside the margins of the run's
// page setup (15 mm on every side where none was chosen). Laying out a long text is done a
// little at a time, so the window stays responsive.
#pragma once

#include "core/text/Rtf.h"

#include <functional>
#include <gtk/gtk.h>
#include <gtkmm/window.h>
#include <string>
#include <vector>

// The page setup of this run (Page Setup); the one with 15 mm margins until chosen.
GtkPageSetup *SessionPageSetup();
void SetSessionPageSetup(GtkPageSetup *setup);
// The last print dialog's choices, offered again by the next (may be null).
GtkPrintSettings *SessionPrintSettings();
void SetSessionPrintSettings(GtkPrintSettings *settings);

constexpr double DefaultMarginMm = 15.0;

// Shows the print dialog and prints the runs. done gets "" when printed or cancelled, or
// the reason it failed. settings: print without a dialog, with these choices.
void PrintRichText(Gtk::Window *owner, std::vector<TextRun> runs, std::function<void(const std::string &failure)> done,
                   GtkPrintSettings *settings = nullptr);
