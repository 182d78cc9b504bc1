#pragma once
// Numbers the distinct values of a text column as its rows are fetched, straight from the
// fetched bytes: a value already met costs a comparison with the row before (sorted lists
// repeat their neighbours) or one hash look-up, so that each distinct value is decoded once.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <vector>

class DistinctBytes {
public:
    // The number of `bytes` among the values met so far, from 0 in the order they were first
    // met; `added` tells whether this is the first time.
    int id(QByteArrayView bytes, bool& added) {
        added = false;
        if (last_ >= 0 && QByteArrayView(keys_[static_cast<size_t>(last_)]) == bytes)
            return last_;
        const auto found = seen_.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (found != seen_.constEnd()) {
            last_ = found.value();
            return last_;
        }
        last_ = static_cast<int>(keys_.size());
        keys_.emplace_back(bytes.data(), bytes.size());
        seen_.insert(keys_.back(), last_);
        added = true;
        return last_;
    }

private:
    QHash<QByteArray, int> seen_;
    std::vector<QByteArray> keys_;
    int last_ = -1;
};
