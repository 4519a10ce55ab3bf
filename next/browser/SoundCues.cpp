/*
 * Plays short sound files through one GStreamer player that is built for the first cue and kept
 * for the later ones. PlayCue checks the user's switches and builds the path, then PlaySoundCue
 * turns it into a URI and starts playback without waiting. The end of a sound or a late error
 * arrives through the bus watch, so a GLib main loop has to be running.
 */
#include "SoundCues.h"

#include "AppPath.h"
#include "Text.h"
#include "modDefenitions.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gst/gst.h>

namespace {
GstElement *player = nullptr;

void beep()
{
    if (GdkDisplay *display = gdk_display_get_default())
        gdk_display_beep(display);
}

// Returning TRUE keeps the watch installed for the next cue.
gboolean onBusMessage(GstBus *, GstMessage *message, gpointer)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        gst_element_set_state(player, GST_STATE_NULL);
        beep();
        break;
    case GST_MESSAGE_EOS:
        // playbin does not leave the playing state by itself at the end of a stream; the null
        // state releases the audio device.
        gst_element_set_state(player, GST_STATE_NULL);
        break;
    default:
        break;
    }
    return TRUE;
}

GstElement *cuePlayer()
{
    if (!player) {
        // Started on the first cue only: most runs never pay for the audio libraries' start.
        gst_init(nullptr, nullptr);
        player = gst_element_factory_make("playbin", "cue");
        if (!player)
            return nullptr;
        // Sound only: a cue file never opens a video window.
        GstElement *fakeVideo = gst_element_factory_make("fakesink", nullptr);
        if (fakeVideo)
            g_object_set(player, "video-sink", fakeVideo, nullptr);
        GstBus *bus = gst_element_get_bus(player);
        gst_bus_add_watch(bus, onBusMessage, nullptr);
        // gst_element_get_bus hands over a reference, and the watch holds its own.
        gst_object_unref(bus);
    }
    return player;
}
}

void PlaySoundCue(const std::string &path)
{
    if (!IsFile(path))
        return;
    GstElement *p = cuePlayer();
    if (!p) {
        beep();
        return;
    }
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri)
        return;
    // A new cue stops the one playing.
    gst_element_set_state(p, GST_STATE_NULL);
    g_object_set(p, "uri", uri, nullptr);
    g_free(uri);
    if (gst_element_set_state(p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(p, GST_STATE_NULL);
        beep();
    }
}

void PlayCue(CueCategory category, const std::string &fileName)
{
    const ProgramState &s = State();
    // A category without a case below stays silent.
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
    // Trimmed "Themes/Sounds" with index 2 gives "Themes/Sounds2"; no separator is added, so the
    // name must bring its own.
    PlaySoundCue(folder + text::Trimmed(fileName));
}
