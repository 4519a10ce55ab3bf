// The desktop's own dialogs to open and save files, as the editors use them: a title, a
// list of filters (the first chosen), starting in the program's working folder. Neither
// blocks the main loop; `done` gets the chosen path, or nothing when cancelled.
#pragma once

#include <functional>
#include <gtkmm/window.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using FileFilters = std::vector<std::pair<std::string, std::string>>; // ("Text Files", "*.txt")

void ShowOpenFileDialog(Gtk::Window &owner, const std::string &title, const FileFilters &filters,
                        std::function<void(std::optional<std::string> path)> done);
void ShowSaveFileDialog(Gtk::Window &owner, const std::string &title, const FileFilters &filters,
                        std::function<void(std::optional<std::string> path)> done);
