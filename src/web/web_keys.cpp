#include "web/web_keys.h"

#include <QRandomGenerator>

namespace {
constexpr int kKeyWords = 4;  // 4 × 32 bits

QString RandomKey() {
    quint32 words[kKeyWords];
    QRandomGenerator::system()->fillRange(words);
    QString key;
    for (const quint32 w : words) key += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return key;
}

// Equal texts, looking at every character whatever the first difference.
bool SameKey(const QString& given, const QString& key) {
    if (key.isEmpty() || given.size() != key.size()) return false;
    ushort differ = 0;
    for (qsizetype i = 0; i < key.size(); ++i) differ |= given[i].unicode() ^ key[i].unicode();
    return differ == 0;
}
}  // namespace

tWebKeys tWebKeys::Fresh() {
    tWebKeys keys{RandomKey(), RandomKey()};
    while (keys.teacher == keys.viewer) keys.teacher = RandomKey();
    return keys;
}

tWebRole tWebKeys::RoleOf(const QString& key) const {
    if (SameKey(key, teacher)) return tWebRole::Teacher;
    if (SameKey(key, viewer)) return tWebRole::Viewer;
    return tWebRole::None;
}
