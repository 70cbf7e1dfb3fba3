#pragma once

#include "ui/lists/listWidget.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

// A list's records found by a key of their own (a WAV file's path, a track's
// number) in constant time: what a progress line of a run needs to reach
// its row. The index is built again from the list only after records were
// inserted or removed, so keys must not change while a record is held.
template <typename Key> class RecordIndex {
public:
    using KeyOf = std::function<std::optional<Key>(const ListRecord &)>;

    explicit RecordIndex(KeyOf keyOf) : keyOf_(std::move(keyOf)) {}

    // The list's records with the key, in item order.
    QList<ListRecord *> find(const ListWidget *list, const Key &key)
    {
        if (!list)
            return {};
        if (list != list_ || list->recordsGeneration() != generation_)
            rebuild(list);
        return records_.value(key);
    }

private:
    void rebuild(const ListWidget *list)
    {
        records_.clear();
        for (ListRecord *r = list->firstRecord(); r; r = list->nextRecord(r)) {
            if (const std::optional<Key> key = keyOf_(*r))
                records_[*key].append(r);
        }
        list_ = list;
        generation_ = list->recordsGeneration();
    }

    KeyOf keyOf_;
    const ListWidget *list_ = nullptr;
    quint64 generation_ = 0;
    QHash<Key, QList<ListRecord *>> records_;
};
