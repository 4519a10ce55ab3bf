// The desktop's own dialogs to open and save files, as the editors use them: a title, a
// list of filters (the first chosen), starting in the program's working folder. Neither
// blocks the main loop; `done` gets the chosen path, or nothing when cancelled.
#pragma once

#include <cstdint>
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

// The folder browser: folders only, starting at the desktop folder; `done` gets the chosen
// folder's path, or nothing.
void BrowseForFolder(Gtk::Window &owner, const std::string &title, std::function<void(std::optional<std::string> folder)> done);

// The colour dialog, nothing chosen beforehand; `done` gets the colour as stored
// (red + green * 256 + blue * 65536), or nothing when cancelled.
// current: the colour chosen now (0x00BBGGRR), shown chosen when the dialog opens.
void ChooseColour(Gtk::Window &owner, int32_t current, std::function<void(std::optional<int32_t> colour)> done);
