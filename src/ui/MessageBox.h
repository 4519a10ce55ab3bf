// Message boxes and the input box, as every window shows them. Neither blocks the main
// loop: other windows, timers and pages go on while one is open.
#pragma once

#include <functional>
#include <gtkmm/button.h>
#include <initializer_list>
#include <optional>
#include <gtkmm/window.h>
#include <string>

std::string ProgramTitle();

// Esc closes the window, as in every dialog of the program.
void CloseOnEscape(Gtk::Window &window);

// Buttons with an access key: screen readers get the caption without its underscore (GTK
// 4.8 reads "_Save Save" otherwise).
void PlainAccessibleNames(std::initializer_list<Gtk::Button *> buttons);

// A message with an OK button and no icon.
void ShowMessage(Gtk::Window *parent, const std::string &text, const std::string &title);

// A one-line question; `done` gets the answer, or nothing for Cancel.
void AskText(Gtk::Window *parent, const std::string &title, const std::string &prompt, const std::string &initial,
             std::function<void(std::optional<std::string> answer)> done);

// A question with Yes and No buttons and no icon; Esc and the close box answer No. A question
// whose Yes deletes something starts on No, so Enter alone deletes nothing.
enum class YesDeletes { No, Yes };
void AskYesNo(Gtk::Window *parent, const std::string &text, const std::string &title, std::function<void(bool yes)> done,
              YesDeletes deletes = YesDeletes::No);

// A question with Yes, No and Cancel and a warning icon; Esc and the close box answer Cancel.
// focused: the answer Enter gives at first.
enum class Answer { Yes, No, Cancel };
void AskYesNoCancel(Gtk::Window *parent, const std::string &text, const std::string &title, std::function<void(Answer)> done,
                    Answer focused = Answer::Yes);
