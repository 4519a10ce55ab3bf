// The program's help: "Vantorell Help.qch" beside the program, shown in a help window
// with its contents, its index and the pages.
#pragma once

class QWidget;

enum class HelpPage { Contents, Index, SettingsDialog };

// Context number of the settings dialog's page.
constexpr int SettingsDialogHelpContext = 1037;

// Opens (or brings up) the help window on the contents, the index, or a topic. A missing
// help file gives a message and changes nothing. Returns false then.
bool ShowHelpWindow(QWidget *owner, HelpPage page);
