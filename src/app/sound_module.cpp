// The reminder's player, in a module: Qt Multimedia and the sound system's libraries (about
// 1.5 MiB resident) load only when a reminder first rings.
#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT QObject* tallowick_sound_effect(const QString& file, QObject* parent) {
    auto* effect = new QSoundEffect(parent);
    effect->setSource(QUrl::fromLocalFile(file));
    return effect;
}
