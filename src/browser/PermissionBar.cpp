/*
 * Puts permission requests to the user one at a time and gives WebKit the answer. Ask settles a
 * request at once when it must be refused or the store already holds an answer; otherwise the
 * request joins m_questions, whose front is the question on screen. The buttons and AccessKey both
 * end in answer, which takes the front off, replies to it and calls showNext for the next question
 * or to hide the bar.
 */
#include "PermissionBar.h"

#include "core/settings/SitePermissions.h"

PermissionBar::PermissionBar() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8)
{
    set_name("permissionBar");
    set_margin(4);
    get_style_context()->add_class("kv-permission-bar");
    m_text.set_hexpand(true);
    m_text.set_xalign(0);
    m_text.set_wrap(true);
    // The underlined letters are the ones AccessKey matches (r, a and d), so a label and its case
    // there change together.
    m_remember.set_label("_Remember for this site");
    m_remember.set_use_underline(true);
    m_allow.set_label("_Allow");
    m_allow.set_use_underline(true);
    m_deny.set_label("_Deny");
    m_deny.set_use_underline(true);
    m_dismiss.set_icon_name("window-close-symbolic");
    m_dismiss.set_has_frame(false);
    m_dismiss.set_tooltip_text("Dismiss (the site is refused)");
    gtk_accessible_update_property(GTK_ACCESSIBLE(m_dismiss.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Dismiss", -1);
    append(m_text);
    append(m_remember);
    append(m_allow);
    append(m_deny);
    append(m_dismiss);
    m_allow.signal_clicked().connect([this] { answer(true); });
    m_deny.signal_clicked().connect([this] { answer(false); });
    m_dismiss.signal_clicked().connect([this] {
        // answer reads this tick, so it is cleared first: a dismissal refuses this once and is not
        // stored.
        m_remember.set_active(false);
        answer(false);
    });
    set_visible(false);
}

PermissionBar::~PermissionBar()
{
    DenyAll();
}

// The first string is the key that answers are stored and looked up under, so rewording it would
// leave earlier answers unfound; the second only completes a sentence.
std::pair<std::string, std::string> PermissionBar::KindOf(WebKitPermissionRequest *request)
{
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return {"notifications", "show notifications"};
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return {"location", "know your location"};
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        return {"clipboard reading", "read what you copied to the clipboard"};
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto *media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // Tested before the devices, so a screen request is named as such whatever the audio and
        // video flags say.
        if (webkit_user_media_permission_is_for_display_device(media))
            return {"screen sharing", "see your screen"};
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        // The pair comes before the single devices; otherwise a request for both would be asked
        // about, and remembered, as the camera alone.
        if (audio && video)
            return {"camera and microphone", "use your camera and microphone"};
        if (video)
            return {"camera", "use your camera"};
        if (audio)
            return {"microphone", "use your microphone"};
    }
    return {};
}

bool PermissionBar::Ask(WebKitPermissionRequest *request, const std::string &pageUri, const std::string &origin)
{
    const auto [kind, words] = KindOf(request);
    const std::string page = SitePermissions::SiteOf(pageUri);
    const std::string asking = SitePermissions::SiteOf(origin);
    if (kind.empty() || page.empty() || asking.empty()) {
        // What no one is asked about (device lists, media keys, storage access), pages that
        // are no site, and requests whose site cannot be told get a no.
        webkit_permission_request_deny(request);
        if (!kind.empty())
            Notice.emit(!page.empty() && origin.empty()
                            ? "A part of this page that could not be told asked to " + words + ": refused."
                            : "This page may not " + words + ".");
        return true;
    }
    // A framed site asks in its own name, and what it is given holds on this page's site only.
    const std::string site = asking == page ? page : asking + " in " + page;
    const std::string who = asking == page ? page : asking + " (in a frame of " + page + ")";
    if (m_remembering) {
        if (const std::optional<bool> known = SitePermissions::Stored().answer(site, kind)) {
            if (*known)
                webkit_permission_request_allow(request);
            else
                webkit_permission_request_deny(request);
            return true;
        }
    }
    m_questions.push_back({GObjectRef<WebKitPermissionRequest>::share(request), site, who, kind, words});
    // A size of one means nothing was being asked. With more, the question on screen and its tick
    // stay untouched, and answer reaches this one in turn.
    if (m_questions.size() == 1)
        showNext();
    return true;
}

void PermissionBar::showNext()
{
    if (m_questions.empty()) {
        set_visible(false);
        return;
    }
    // The question stays at the front of the queue while it is shown; answer removes it.
    const Question &q = m_questions.front();
    m_text.set_text(q.who + " wants to " + q.words + ".");
    // A tick left from the previous question must not carry over to this one.
    m_remember.set_active(false);
    m_remember.set_visible(m_remembering);
    set_visible(true);
}

void PermissionBar::answer(bool allow)
{
    if (m_questions.empty())
        return;
    // Taken out of the queue before anything is called, so q keeps the request until it has been
    // answered below.
    const Question q = std::move(m_questions.front());
    m_questions.pop_front();
    // The store is written only outside private windows and with the tick set. If writing fails,
    // the user is told and the request still gets its answer.
    if (m_remembering && m_remember.get_active() && !SitePermissions::Stored().remember(q.site, q.kind, allow))
        Notice.emit("The answer for " + q.site + " could not be remembered.");
    if (allow)
        webkit_permission_request_allow(q.request.get());
    else
        webkit_permission_request_deny(q.request.get());
    showNext();
}

bool PermissionBar::AccessKey(guint key)
{
    if (!get_visible() || m_questions.empty())
        return false;
    switch (gdk_keyval_to_lower(key)) {
    case GDK_KEY_a:
        answer(true);
        return true;
    case GDK_KEY_d:
        answer(false);
        return true;
    case GDK_KEY_r:
        // With the tick box hidden, the key is left to others.
        if (!m_remember.get_visible())
            return false;
        m_remember.set_active(!m_remember.get_active());
        return true;
    default:
        return false;
    }
}

// Stores nothing and sends no Notice; the destructor uses it too, so no queued request is left
// without a reply.
void PermissionBar::DenyAll()
{
    while (!m_questions.empty()) {
        webkit_permission_request_deny(m_questions.front().request.get());
        m_questions.pop_front();
    }
    set_visible(false);
}
