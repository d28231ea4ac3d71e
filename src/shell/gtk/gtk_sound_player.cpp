/*
 * Gives each clip a fresh media stream and keeps one reference to it in m_playing until it ends,
 * fails or the player is destroyed. A notification from the stream only queues an idle callback;
 * release() then drops the reference from the main loop.
 */
#include "shell/gtk/gtk_sound_player.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "engine/log.h"

namespace wf {

GtkSoundPlayer::~GtkSoundPlayer() {
    for (GtkMediaStream* stream : m_playing) {
        // Disconnected before the pause, so no notification reaches a player that is being
        // destroyed.
        g_signal_handlers_disconnect_by_data(stream, this);
        gtk_media_stream_pause(stream);
        g_object_unref(stream);
    }
}

void GtkSoundPlayer::playOneShot(const SoundClip& clip, float volume) {
    if (!std::filesystem::is_regular_file(clip.file)) {
        Log::warning("Sound file not found! : " + clip.file.string());
        return;
    }
    GtkMediaStream* stream = gtk_media_file_new_for_filename(clip.file.c_str());
    // A volume of 1.5 plays at 1.0, and -0.2 at 0.
    gtk_media_stream_set_volume(stream, std::clamp(static_cast<double>(volume), 0.0, 1.0));
    g_signal_connect(stream, "notify::ended", G_CALLBACK(onStreamChanged), this);
    g_signal_connect(stream, "notify::error", G_CALLBACK(onStreamChanged), this);
    m_playing.push_back(stream);
    gtk_media_stream_play(stream);
}

void GtkSoundPlayer::onStreamChanged(GtkMediaStream* stream, void*, void* self) {
    if (const GError* error = gtk_media_stream_get_error(stream)) {
        Log::warning(std::string("sound: ") + error->message);
    } else if (!gtk_media_stream_get_ended(stream)) {
        // The ended property also notifies when it turns false again; the stream is then kept.
        return;
    }
    // Released from an idle callback: the stream is still inside its own signal emission here.
    struct Release {
        std::weak_ptr<GtkSoundPlayer*> player;
        GtkMediaStream* stream;
    };
    g_idle_add_once(
        [](gpointer data) {
            std::unique_ptr<Release> r(static_cast<Release*>(data));
            if (auto player = r->player.lock())
                (*player)->release(r->stream);
        },
        new Release{static_cast<GtkSoundPlayer*>(self)->m_alive, stream});
}

void GtkSoundPlayer::release(GtkMediaStream* stream) {
    auto it = std::find(m_playing.begin(), m_playing.end(), stream);
    // A stream that notifies twice queues two releases; the second finds nothing here and must not
    // drop the reference again.
    if (it == m_playing.end())
        return;
    m_playing.erase(it);
    g_signal_handlers_disconnect_by_data(stream, this);
    g_object_unref(stream);
}

}  // namespace wf
