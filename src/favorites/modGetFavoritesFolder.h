// The user's Favorites: a folder tree of Internet shortcut files.
#pragma once

#include <QString>

// $XDG_DATA_HOME/kestrova-vantorell/Favorites/ (made when missing), with its trailing
// "/"; empty when it cannot be made.
QString FavoritesFolder();

// The address an Internet shortcut holds: the URL key of its [InternetShortcut] section,
// whole. A file without one, an empty or unreadable file give "about:blank".
QString ShortcutURL(const QString &path);

// A page title as a file name: characters a file name cannot hold become "_".
QString SafeFileName(const QString &title);

// Writes "[InternetShortcut]" and "URL=<address>" to path, whole or not at all.
bool WriteShortcut(const QString &path, const QString &address);

// Whether path lies inside the Favorites tree (links followed).
bool InsideFavorites(const QString &path);
