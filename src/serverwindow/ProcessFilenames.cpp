/*
 * Keeps the searched executable names through a mark and sweep: ResetUse clears the marks, Add
 * sets them again for names still wanted, and RemoveUnusedFilenames erases the items left
 * unmarked. Until that sweep an unmarked name stays listed and Find still reports it.
 */
#include "serverwindow/ProcessFilenames.h"

#include "serverwindow/ItemAt.h"

#include <algorithm>

const TProcessFilenameItem* TProcessFilenames::GetItem(int index) const
{
    return itemAt(fItems, index);
}

void TProcessFilenames::Add(const QString& filename)
{
    const QString lowered = filename.toLower();
    if (TProcessFilenameItem* item = FindItem(lowered)) {
        item->SetInUse();
    } else {
        fItems.emplace_back(lowered);
    }
}

void TProcessFilenames::Remove(const QString& filename)
{
    if (TProcessFilenameItem* item = FindItem(filename)) {
        item->ResetUse();
    }
}

bool TProcessFilenames::Find(const QString& filename) const
{
    return std::ranges::any_of(fItems, [&](const TProcessFilenameItem& item) { return item.Filename() == filename; });
}

void TProcessFilenames::ResetUse()
{
    for (TProcessFilenameItem& item : fItems) {
        item.ResetUse();
    }
}

void TProcessFilenames::RemoveUnusedFilenames()
{
    std::erase_if(fItems, [](const TProcessFilenameItem& item) { return !item.InUse(); });
}

TProcessFilenameItem* TProcessFilenames::FindItem(const QString& filename)
{
    const auto found =
        std::ranges::find_if(fItems, [&](const TProcessFilenameItem& item) { return item.Filename() == filename; });
    // Points into the vector, so the result must be used before the next emplace_back or erase_if,
    // either of which can move or destroy the items.
    return found != fItems.end() ? &*found : nullptr;
}
