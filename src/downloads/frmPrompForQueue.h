// "Queue file in Download Manager": queue a file with a priority, download it now, or
// neither. It does not block the main loop: the answer comes to a callback.
#pragma once

#include <functional>
#include <gtkmm/window.h>
#include <string>

namespace frmPrompForQueue {
struct Answer {
    std::string result = "CANCEL"; // "OK", "NOW" or "CANCEL"
    std::string priority;
    std::string url;
    bool doNotAskAgain = false;
};

// Shows the prompt modal to the parent. urlEditable: the user types the address (Add a
// URL); offerSilence: a page asked, and the user may tell it not to ask again.
void Ask(Gtk::Window &parent, const std::string &url, bool urlEditable, bool offerSilence,
         std::function<void(const Answer &)> done);
}
