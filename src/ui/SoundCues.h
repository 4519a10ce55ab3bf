// The theme's sound cues: one at a time, never waited for.
#pragma once

#include <string>

// Plays the file if it exists; a file that cannot be played gives the desktop's beep.
void PlaySoundCue(const std::string &path);

enum class CueCategory { Tabs, PageSource, Downloads, PageTools, Other };
// Plays the cue file of the selected theme when the master switch and its category allow.
void PlayCue(CueCategory category, const std::string &fileName);
