#include "animation/QMInternedString.h"

#include <QHash>

#include <deque>

namespace {
struct InternTable {
    std::deque<QString> texts; // a deque never moves its elements when it grows
    QHash<QString, const QString*> index;
};

InternTable& table()
{
    static InternTable* instance = new InternTable; // outlives every object that points into it
    return *instance;
}
} // namespace

const QString* qmInternedString(const QString& text)
{
    if (text.isNull())
        return nullptr;
    InternTable& t = table();
    const auto found = t.index.constFind(text);
    if (found != t.index.constEnd())
        return found.value();
    t.texts.push_back(text);
    const QString* stored = &t.texts.back();
    t.index.insert(text, stored);
    return stored;
}
