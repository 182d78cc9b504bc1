#pragma once
#include <QString>

struct RawFetchResult {
    int rows = 0;
};

// Fetches every row of `sql` through Firebird's object API alone, blobs included.
RawFetchResult rawFetch(const QString& path, const QString& user, const QString& password, const QString& sql);
