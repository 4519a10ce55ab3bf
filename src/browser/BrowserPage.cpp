/*
 * Builds the view before the dialogs, whose print callback uses it, and turns the permission bar's
 * remembering off for private views.
 */
#include "BrowserPage.h"

#include "PageCommands.h"

BrowserPage::BrowserPage(Gtk::Window &window, HtmlView *opener, bool privateSession, std::function<void(const std::string &)> tell)
    : view(opener, privateSession)
    , dialogs(window, std::move(tell), [&window, this](std::function<void()> closed) { PrintPage(window, view.view(), std::move(closed)); })
{
    permissionBar.SetRemembering(!view.IsPrivate());
}
