#include "ledger/category_search.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

namespace tw {
namespace {

// ICU reads each character by its most common reading; these have another that category
// names use as often (银行, 长途, 音乐, 还款, 会计). All readings are listed.
struct Polyphone {
    char32_t c;
    const char* readings;
};
constexpr Polyphone kPolyphones[] = {
    {U'行', "xing hang"},   {U'长', "chang zhang"}, {U'乐', "le yue"},      {U'重', "zhong chong"},
    {U'调', "tiao diao"},   {U'还', "huan hai"},    {U'单', "dan shan"},    {U'朝', "chao zhao"},
    {U'参', "can shen"},    {U'传', "chuan zhuan"}, {U'差', "cha chai"},    {U'藏', "cang zang"},
    {U'弹', "dan tan"},     {U'会', "hui kuai"},    {U'都', "du dou"},      {U'大', "da dai"},
    {U'便', "bian pian"},   {U'给', "gei ji"},      {U'血', "xue xie"},     {U'薄', "bao bo"},
    {U'种', "zhong"},       {U'地', "di de"},       {U'着', "zhe zhao"},    {U'觉', "jue jiao"},
    {U'率', "lv shuai"},    {U'车', "che ju"},      {U'宿', "su xiu"},      {U'落', "luo la lao"},
    {U'模', "mo mu"},       {U'省', "sheng xing"},  {U'卡', "ka qia"},      {U'系', "xi ji"},
    {U'奇', "qi ji"},       {U'假', "jia"},         {U'降', "jiang xiang"}, {U'角', "jiao jue"},
    {U'解', "jie xie"},     {U'露', "lu lou"},      {U'强', "qiang jiang"}, {U'校', "xiao jiao"},
    {U'厦', "sha xia"},     {U'区', "qu ou"},       {U'仔', "zi zai"},      {U'称', "cheng chen"},
    {U'盛', "sheng cheng"}, {U'处', "chu"},         {U'数', "shu"},         {U'空', "kong"},
    {U'分', "fen"},         {U'发', "fa"},          {U'教', "jiao"},        {U'兴', "xing"},
    {U'期', "qi"},          {U'间', "jian"},        {U'应', "ying"},        {U'供', "gong"},
    {U'量', "liang"},       {U'没', "mei mo"},      {U'几', "ji"},          {U'干', "gan"},
    {U'冲', "chong"},       {U'铺', "pu"},          {U'似', "si shi"},      {U'约', "yue yao"},
    {U'肚', "du"},          {U'咖', "ka ga"},       {U'扎', "zha za"},      {U'恶', "e wu"},
};

// Han-Latin gives "lǜ"; the tones go and ü reads as u and as v, as pinyin is typed.
QStringList plain_readings(const QString& marked) {
    QString u, v;
    const QString parts = marked.normalized(QString::NormalizationForm_D);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QChar ch = parts[i];
        if (ch == u'\u0308' && !u.isEmpty() && u.back() == u'u') {
            v.back() = u'v';
            continue;
        }
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        u += ch.toLower();
        v += ch.toLower();
    }
    return u == v ? QStringList{u} : QStringList{u, v};
}

icu::Transliterator* han_latin() {
    // Made once: building its rules takes tens of milliseconds.
    static const std::unique_ptr<icu::Transliterator> made = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) t.reset();
        return t;
    }();
    return made.get();
}

bool is_han(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

QStringList icu_readings(char32_t c) {
    icu::Transliterator* t = han_latin();
    if (!t) return {};  // without ICU's rules, names are found by their characters
    icu::UnicodeString text{UChar32(c)};
    t->transliterate(text);
    QStringList readings = plain_readings(QString::fromUtf16(text.getBuffer(), text.length()));
    // A character the rules leave as it is has no reading.
    readings.removeIf([](const QString& r) {
        return r.isEmpty() ||
               std::any_of(r.begin(), r.end(), [](QChar ch) { return ch < u'a' || ch > u'z'; });
    });
    return readings;
}

// A name as syllables: each Chinese character its readings, each other character itself.
std::vector<QStringList> syllables_of(const QString& name) {
    std::vector<QStringList> syllables;
    for (char32_t c : name.toUcs4()) {
        if (QChar::isSpace(c)) continue;
        QStringList readings = pinyin_readings(c);
        if (readings.isEmpty()) readings = {QString::fromUcs4(&c, 1).toLower()};
        syllables.push_back(std::move(readings));
    }
    return syllables;
}

// Whether `letters` spells consecutive syllables, from any one on, each by the start of one of
// its readings.
bool spells(const std::vector<QStringList>& syllables, const QString& letters) {
    const size_t n = syllables.size();
    const qsizetype m = letters.size();
    // failed[i * (m + 1) + j]: letters from j cannot be spelled from syllable i.
    std::vector<char> failed((n + 1) * size_t(m + 1), 0);
    auto from = [&](auto& self, size_t i, qsizetype j) -> bool {
        if (j == m) return true;
        if (i == n || failed[i * size_t(m + 1) + size_t(j)]) return false;
        for (const QString& reading : syllables[i])
            for (qsizetype k = 0; k < reading.size() && j + k < m && letters[j + k] == reading[k];
                 ++k)
                if (self(self, i + 1, j + k + 1)) return true;
        failed[i * size_t(m + 1) + size_t(j)] = 1;
        return false;
    };
    for (size_t first = 0; first < n; ++first)
        if (from(from, first, 0)) return true;
    return false;
}

}  // namespace

QStringList pinyin_readings(char32_t c) {
    static QHash<char32_t, QStringList> known;
    if (const auto found = known.constFind(c); found != known.cend()) return *found;
    QStringList readings;
    if (is_han(c)) {
        readings = icu_readings(c);
        for (const Polyphone& p : kPolyphones)
            if (p.c == c)
                for (const QString& r : QString::fromLatin1(p.readings).split(u' '))
                    if (!readings.contains(r)) readings << r;
    }
    known.insert(c, readings);
    return readings;
}

bool category_matches(const QString& name, const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty() || name.contains(text, Qt::CaseInsensitive)) return true;
    QString letters;
    for (QChar ch : text) {
        if (ch == u' ' || ch == u'\'') continue;
        if (ch.unicode() > 0x7f || !ch.isLetterOrNumber()) return false;
        letters += ch.toLower();
    }
    if (letters.isEmpty()) return false;
    return spells(syllables_of(name), letters);
}

QStringList find_categories(const QStringList& categories, const QString& typed) {
    QStringList found;
    QSet<QString> seen;
    for (const QString& c : categories)
        if (!seen.contains(c) && category_matches(c, typed)) {
            seen.insert(c);
            found << c;
        }
    return found;
}

}  // namespace tw
