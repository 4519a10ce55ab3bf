// The menu bar of a browser window: every entry by its name, with its caption, access
// key, shortcut and check mark, wired to the window's commands.
#pragma once

class frmTabs;

void BuildMenus(frmTabs *window);
