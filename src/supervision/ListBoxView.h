#pragma once

#include <QString>

// The visible list of pilot names the pilot list keeps in step: the panel's list widget in the program,
// a plain list in tests.
class TListBoxView
{
public:
    virtual ~TListBoxView() = default;

    virtual int Count() const = 0;
    virtual QString Item(int index) const = 0;
    // An index equal to Count() appends.
    virtual void InsertAt(int index, const QString& text) = 0;
    virtual void DeleteAt(int index) = 0;
    // The index of the first selected item, -1 when nothing is selected.
    virtual int FirstSelected() const = 0;
};
