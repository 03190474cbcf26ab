#include "app/reminder_sound.h"

#include <QtEndian>
#include <QtGlobal>
#include <cmath>

#include "store/modules.h"

namespace tw {
namespace {

void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

}  // namespace

QByteArray reminder_sound_wav() {
    // Multiplying first gives 110250 / 4 = 27562; as that is even, the data chunk needs no pad
    // byte.
    const int samples = kReminderSampleRate * 5 / 4;
    QByteArray pcm(samples, '\0');
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / kReminderSampleRate;
        // Two notes (E6, then C6), each dying away.
        const bool first = t < 0.5;
        const double since = first ? t : t - 0.5;
        const double freq = first ? 1318.5 : 1046.5;
        // The 5 ms ramp from zero softens the click where each note starts; the later factor 0.8
        // keeps samples within 26 to 230.
        const double envelope = std::exp(-since * 5.0) * std::min(1.0, since * 200.0);
        const double v = std::sin(2 * M_PI * freq * t) * envelope * 0.8;
        pcm[i] = char(quint8(std::lround(128 + 127 * v)));  // 8-bit PCM is unsigned
    }
    QByteArray wav;
    wav.append("RIFF", 4);
    put32(wav, 36 + samples);
    wav.append("WAVEfmt ", 8);
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kReminderSampleRate);
    put32(wav, kReminderSampleRate);  // bytes per second
    put16(wav, 1);                    // block align
    put16(wav, 8);                    // bits per sample
    wav.append("data", 4);
    put32(wav, samples);
    wav.append(pcm);
    return wav;
}

QObject* reminder_player(const QString& file, QObject* parent) {
    using Make = QObject* (*)(const QString&, QObject*);
    QString problem;
    const auto make = reinterpret_cast<Make>(
        module_function(QStringLiteral("sound"), "tallowick_sound_effect", &problem));
    if (!make) {
        qWarning("tallowick: the reminder stays silent: %s", qPrintable(problem));
        return nullptr;
    }
    return make(file, parent);
}

}  // namespace tw
