// The help viewer lives in a module of its own (kv-help.so, in the modules folder beside
// the program), loaded when help is first asked for: the help engine and its database
// libraries then load with it, not at every start of the program. These are the
// functions it offers.
#pragma once

class QString;
class QWidget;

enum class HelpPlace { Contents = 0, Index = 1, Page = 2 };

extern "C" {
// A help window (a top-level window, owned by the parent when one is given) on a help
// file, its first page open.
using KvHelpWindowCreate = QWidget *(*)(const QString &helpFile, QWidget *parent);
// Turns the window to its contents, its index, or a page of the help file.
using KvHelpWindowShow = void (*)(QWidget *window, int place, const QString &page);
}

inline constexpr const char *HelpModuleFile = "kv-help.so";
