// The File menu's commands on the page: save it, set up the page, print it, and show its
// properties. Each runs on its own and tells its failure in the status bar or a message.
#pragma once

#include <functional>
#include <gtkmm/window.h>
#include <string>
#include <webkit/webkit.h>

// Saves the page's own markup (as the server sent it) into a file the user picks.
void SavePageAs(Gtk::Window &parent, WebKitWebView *view, std::function<void(const std::string &status)> tell);
// The page setup of this run, shared by every print.
void ShowPageSetup(Gtk::Window &parent);
// GTK's print dialog over the window, which goes on working meanwhile; closed comes once
// the dialog has gone, whatever the answer.
void PrintPage(Gtk::Window &parent, WebKitWebView *view, std::function<void()> closed = {});
void ShowPageProperties(Gtk::Window &parent, WebKitWebView *view);
// Prints the page to a PDF file of the program's and shows that in a window of its own.
void ShowPrintPreview(Gtk::Window &parent, WebKitWebView *view, std::function<void(const std::string &status)> tell);
