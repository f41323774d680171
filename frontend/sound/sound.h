// Sound effects. The samples come with the sound subsystem.
#pragma once

enum SoundEffect : int {
    kSoundStartup = 0,
    kSoundShutdown = 1,
    kSoundWindow = 2,
    kSoundError = 3,
    kSoundSaver = 4,
    kSoundGame = 5
};
void playSoundEffect(int effect);
// The sample of a window opening.
void playWindowSound();

// Starting and stopping the audio kit; true when sound runs (or is off).
bool startSound();
void stopSound();
// The audio kit's mixing update, which long loops call so samples keep
// playing. Counted, so a test can see that a loop keeps it going.
void updateSound();
extern int soundUpdateCount;
// FM or speaker beeps, when no power switch answers.
void beep(int count);
