#include "SoundCues.h"

#include <pthread.h>

#include "core/desktop/AppPath.h"
#include "core/text/Text.h"
#include "core/settings/modDefenitions.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <chrono>
#include <condition_variable>
#include <gst/gst.h>
#include <mutex>
#include <thread>

namespace {
gboolean beepOnMainLoop(gpointer)
{
    if (GdkDisplay *display = gdk_display_get_default())
        gdk_display_beep(display);
    return G_SOURCE_REMOVE;
}

// One cue at a time, played by a thread of its own: opening the sound device, or stopping a
// cue that is still opening it, can take a while, and the window never waits for that.
class CuePlayer {
public:
    void play(const std::string &path)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_next = path; // a newer cue replaces one not started yet
            if (!m_started) {
                m_started = true;
                std::thread([this] { run(); }).detach(); // lives as long as the program
            }
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "kv-cues"); // for whoever looks at the program's threads
        // Started on the first cue only: most runs never pay for the audio libraries' start.
        gst_init(nullptr, nullptr);
        GstElement *player = gst_element_factory_make("playbin", "cue");
        if (player) {
            // Sound only: a cue file never opens a video window.
            if (GstElement *fakeVideo = gst_element_factory_make("fakesink", nullptr))
                g_object_set(player, "video-sink", fakeVideo, nullptr);
        }
        GstBus *bus = player ? gst_element_get_bus(player) : nullptr;
        bool playing = false;
        for (;;) {
            std::string path;
            {
                // While a cue plays, its end is looked for ten times a second; otherwise the
                // thread sleeps until the next cue.
                std::unique_lock<std::mutex> lock(m_mutex);
                if (playing)
                    m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_next.empty(); });
                else
                    m_wake.wait(lock, [this] { return !m_next.empty(); });
                path.swap(m_next);
            }
            if (bus) // a cue that ended, or could not be played, lets its device go
                while (GstMessage *message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))) {
                    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                        g_idle_add(beepOnMainLoop, nullptr);
                    gst_message_unref(message);
                    gst_element_set_state(player, GST_STATE_NULL);
                    playing = false;
                }
            if (path.empty())
                continue;
            gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
            if (!player || !uri) {
                g_idle_add(beepOnMainLoop, nullptr);
                g_free(uri);
                continue;
            }
            gst_element_set_state(player, GST_STATE_NULL); // a new cue stops the one playing
            g_object_set(player, "uri", uri, nullptr);
            g_free(uri);
            playing = true;
            if (gst_element_set_state(player, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
                gst_element_set_state(player, GST_STATE_NULL);
                g_idle_add(beepOnMainLoop, nullptr);
                playing = false;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_next;
    bool m_started = false;
};

CuePlayer &cuePlayer()
{
    static CuePlayer *player = new CuePlayer; // never destroyed: its thread runs to the end
    return *player;
}
}

void PlaySoundCue(const std::string &path)
{
    if (IsFile(path))
        cuePlayer().play(path);
}

void PlayCue(CueCategory category, const std::string &fileName)
{
    const ProgramState &s = State();
    bool allowed = false;
    switch (category) {
    case CueCategory::Tabs: allowed = s.TabsSounds; break;
    case CueCategory::PageSource: allowed = s.PageSourceSounds; break;
    case CueCategory::Downloads: allowed = s.DownloadSounds; break;
    case CueCategory::PageTools: allowed = s.PageToolsSounds; break;
    case CueCategory::Other: allowed = s.OtherSounds; break;
    }
    if (!s.SoundsOn || !allowed)
        return;
    // Themes/SoundsN, then the cue's name, both without blanks around them.
    const std::string folder = text::Trimmed(s.ThemeSoundsPath) + std::to_string(s.ThemeIndex);
    PlaySoundCue(folder + text::Trimmed(fileName));
}
