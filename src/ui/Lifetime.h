// How windows, and what waits on them, end: one way for the whole program.
//  - GObjectRef (core/glib): a reference to a GObject, let go of with its holder.
//  - LifeGuard: callbacks made with Guard() run only while their owner lives.
//  - GuardOf(window): a window's own guard, ended when the window is destroyed, so an
//    answer that comes after the window closed (a save, a print, the engine's reply) does
//    nothing.
//  - DeleteWhenHidden: a window that owns itself goes once it is hidden, after the events
//    of its closing.
//  - AskForFile: a file chooser kept until it answers; closed, never answering, when its
//    owner window goes first.
#pragma once

#include "core/glib/GObjectRef.h"

#include <functional>
#include <giomm/file.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>
#include <memory>
#include <utility>
#include <vector>

class LifeGuard {
public:
    LifeGuard() = default;
    LifeGuard(const LifeGuard &) = delete;
    LifeGuard &operator=(const LifeGuard &) = delete;
    ~LifeGuard() { End(); }
    // Ends it before the owner goes: what is guarded does nothing from now on.
    void End();

    // fn, made to do nothing once the owner has gone.
    template <class F>
    auto Guard(F fn) const
    {
        return [token = std::weak_ptr<char>(m_token), fn = std::move(fn)](auto &&...arguments) mutable {
            if (!token.expired())
                fn(std::forward<decltype(arguments)>(arguments)...);
        };
    }
    // Whether the owner still lives, for a callback that checks it itself.
    std::weak_ptr<char> Token() const { return m_token; }
    // Runs when the owner goes.
    void OnEnd(std::function<void()> ended) { m_ended.push_back(std::move(ended)); }

private:
    std::shared_ptr<char> m_token = std::make_shared<char>();
    std::vector<std::function<void()>> m_ended;
};

LifeGuard &GuardOf(Gtk::Window &window);

void DeleteWhenHidden(Gtk::Window &window, std::function<void()> hidden = {});
// Deletes a window that owns itself once the events in hand (its closing's among them) are done.
void DeleteSoon(Gtk::Window &window);

// chosen gets the file, or nothing when the user cancelled.
void AskForFile(Gtk::Window &owner, const Glib::RefPtr<Gtk::FileChooserNative> &chooser,
                std::function<void(const Glib::RefPtr<Gio::File> &)> chosen);
