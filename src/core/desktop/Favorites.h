// The user's favorites: Internet shortcut files ("[InternetShortcut]" and a URL line) in
// the Favorites folder and its subfolders. The program reads what any program wrote, and
// writes shortcuts only through its own Add Favorite dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The Favorites folder with a trailing "/", made on first use; empty when it cannot be.
std::string FavoritesFolder();

// The address a shortcut file holds, or "about:blank" when the file cannot be read, is not
// a regular file or holds none. Reading never waits (a FIFO named "*.url" is no shortcut)
// and reads at most 1 MB.
std::string ShortcutURL(const std::string &path);

// What a shortcut's address opens: http and https addresses with a host, file addresses
// (a shortcut to the user's own page) and "about:blank"; an address without a scheme
// ("www.example.org" in an old shortcut) is taken as http. Nothing for anything else
// (javascript:, data: ...): a file in the folder never runs script in the open page.
std::optional<std::string> ShortcutTarget(const std::string &address);
// The status line for an address a shortcut may not open.
std::string ShortcutRefusal(const std::string &address);

// A file name for a favorite from a page title: no path separators, no characters other
// programs refuse, not hidden, and short enough for ".url" to fit in 255 bytes.
std::string FavoriteFileName(const std::string &title);

// Writes a shortcut whole or not at all; the reason when it could not be written.
std::optional<std::string> WriteShortcut(const std::string &path, const std::string &address);

// Whether path, links resolved, lies below the Favorites folder.
bool InsideFavorites(const std::string &path);

// The folder the window shows when asked for path: path itself when it lies below the
// Favorites folder (compared ignoring case, "." and ".." resolved), else the Favorites
// folder (without its trailing "/").
std::string ConfinedFolder(const std::string &path);

// The Favorites folder's subfolders, parents before their children, in name order ignoring
// case; links to folders are not followed. At most `limit` of them.
std::vector<std::string> FavoriteFolders(const std::string &root, size_t limit = 5000);
// The regular files of a folder (hidden ones included), in name order ignoring case.
std::vector<std::string> FavoriteFiles(const std::string &folder, size_t limit = 20000);
