// The sound cues' player lives in a module of its own (kv-cue-sound.so, in the modules
// folder beside the program), loaded when the first cue plays: the audio libraries then
// load with it, not at every start of the program. These are the functions it offers.
#pragma once

class QString;

extern "C" {
// Called on the module's player when a cue cannot be played after all.
using KvCueFailed = void (*)(void *context);
// A player on the calling thread; it lives as long as the process.
using KvCueSoundCreate = void *(*)(KvCueFailed failed, void *context);
// Plays a wave file, stopping what the player played before.
using KvCueSoundPlay = void (*)(void *player, const QString &path);
using KvCueSoundStop = void (*)(void *player);
}

inline constexpr const char *CueSoundModuleFile = "kv-cue-sound.so";
