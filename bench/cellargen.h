#pragma once
// Writes a synthetic cellar into a fresh database: wines with places and remarks, their
// purchases, consumptions, racks whose cell maps match the places, appellations with dishes and
// vintages, and a few label pictures. The same seed always gives the same cellar.

#include <QString>

struct CellarSize {
    int wines = 20000;
    int picturesEvery = 200; // one wine in so many has a label picture
};

// Creates the database file at `path` (which must not exist) and fills it.
void generateCellar(const QString& path, const CellarSize& size);
