#pragma once

#include <vector>

// The item at an index of an inventory list, or nothing when the index is outside it: callers walk the
// lists by index and treat a missing item as the end, never as an error.
template <typename T>
const T* itemAt(const std::vector<T>& items, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? &items[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}
