#pragma once
// The reminder's short sound, made in code: a WAV file of 8-bit mono PCM at 22,050 samples
// per second, about 1.25 seconds of a falling two-note chime.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace tw {

inline constexpr int kReminderSampleRate = 22050;
QByteArray reminder_sound_wav();

/// A player of the WAV file `file` (the slot play() rings it once), from the sound module;
/// null, said on the terminal, when the module is missing.
QObject* reminder_player(const QString& file, QObject* parent);

}  // namespace tw
