#pragma once
// Finding a category by typing a few letters: by its characters, or by the pinyin of its
// Chinese characters, each by its whole syllable or the start of it ("cy", "canyin" and "饮"
// all find 餐饮). The readings come from ICU's Han-Latin transliteration; a small table adds
// the other readings of the polyphones that category names use (银行 reads yin hang).
#include <QString>
#include <QStringList>

namespace tw {

/// The pinyin syllables `c` reads as, lower case without tones ("can"); several for a
/// polyphone; none for a character that is not Chinese.
QStringList pinyin_readings(char32_t c);

/// Whether typing `typed` finds `name`: the name contains it (Latin letters in any case), or
/// it spells a run of the name's consecutive characters, each Chinese one by the start of one
/// of its readings and each other one by itself. Blanks and apostrophes typed between
/// syllables are ignored; an empty text finds every name.
bool category_matches(const QString& name, const QString& typed);

/// Those of `categories` that `typed` finds, in their order, each name once.
QStringList find_categories(const QStringList& categories, const QString& typed);

}  // namespace tw
