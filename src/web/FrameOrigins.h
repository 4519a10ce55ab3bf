// Which frame's site asks for something of the user (a permission, a dialog, a print): the
// web process extension (src/webprocess/) says so just before the engine brings the request,
// and this matches the two. A request waits a moment for its word; one without it, or with
// two sites asking for the same kind at once, is named after nobody.
#pragma once

#include <functional>
#include <glib.h>
#include <sigc++/connection.h>
#include <string>
#include <vector>
#include <webkit/webkit.h>

class FrameOrigins {
public:
    FrameOrigins() = default;
    ~FrameOrigins() { DropAll(); }
    FrameOrigins(const FrameOrigins &) = delete;
    FrameOrigins &operator=(const FrameOrigins &) = delete;

    // The extension's word: the parameters of its "kv-permission-origin" message.
    void Report(GVariant *parameters);
    // go gets the site ("http://host:port") of the frame that asked for this kind, or empty
    // when it cannot be told; drop comes instead when everything waiting is dropped first.
    void Await(const std::string &kind, std::function<void(const std::string &origin)> go, std::function<void()> drop);
    // Whatever still waits is dropped (its owner goes).
    void DropAll();

    // The extension's word for what a permission request is about; empty for the kinds no
    // page function of its asks for (the window refuses those anyway).
    static const char *KindOf(WebKitPermissionRequest *request);

private:
    void attribute();

    struct Word {
        std::string kind, origin;
        gint64 atUs;
    };
    std::vector<Word> m_words; // recent, newest last
    struct Waiting {
        std::string kind;
        gint64 sinceUs;
        std::function<void(const std::string &)> go;
        std::function<void()> drop;
    };
    std::vector<Waiting> m_waiting;
    sigc::connection m_timer;
};
