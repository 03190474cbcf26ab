#pragma once
// The reminder's short sound, made in code: a WAV file of 8-bit mono PCM at 22,050 samples
// per second, about 1.25 seconds of a falling two-note chime.
#include <QByteArray>

namespace tw {

inline constexpr int kReminderSampleRate = 22050;
QByteArray reminder_sound_wav();

}  // namespace tw
