#pragma once

#include "serverwindow/ProcessFilenameItem.h"

#include <QString>

#include <vector>

// The executables the inventory looks for, in the order they were first registered, each name once.
// Names are stored lower-cased; Remove and Find compare exactly, so they expect the stored form.
class TProcessFilenames
{
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    // Nothing when the index is outside the list.
    const TProcessFilenameItem* GetItem(int index) const;

    // Lower-cases the name; a name already listed is marked in use again instead of added twice.
    void Add(const QString& filename);
    // Marks the first item of exactly this name as not in use; the item stays listed.
    void Remove(const QString& filename);
    // True when an item has exactly this name, in use or not.
    bool Find(const QString& filename) const;

    void ResetUse();
    void RemoveUnusedFilenames();

private:
    TProcessFilenameItem* FindItem(const QString& filename);

    std::vector<TProcessFilenameItem> fItems;
};
