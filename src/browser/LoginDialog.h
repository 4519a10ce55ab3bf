// The dialog a site's request for a user name and password (HTTP authentication) brings up.
#pragma once

#include <gtkmm/window.h>
#include <webkit/webkit.h>

// Asks the user for the login the request wants and answers it: Log In sends it (kept for
// this run, or in the desktop's secret store when "remember" is ticked); Cancel and every
// other way of closing go on without one, so the site's own refusal page shows. A private
// window's login is neither remembered nor its user name kept for the next time.
void AskLogin(Gtk::Window &parent, WebKitAuthenticationRequest *request, bool privateWindow);

// Forgets the user names typed into login dialogs this run; how many there were.
size_t ForgetLoginNames();

// Starts watching the session bus for the desktop's secret store (org.freedesktop.secrets):
// "Remember this login" is offered only while one answers there, since the engine keeps
// nothing without it and would not say so.
void WatchSecretStore();
bool SecretStoreAnswers();
