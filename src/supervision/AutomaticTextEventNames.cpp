/*
 * Supplies two lists of event labels in which a label's position is its event number. The editor's
 * list is a copy of the base list with one entry replaced. Each is built on its first use and
 * returned by reference, so later calls share the same list.
 */
#include "supervision/AutomaticTextEventNames.h"

#include "supervision/EventKinds.h"

using namespace Qt::StringLiterals;

namespace AutomaticTextEvent {

const QStringList& Names()
{
    // The order is the numbering: "User connects" is 0 and "User started task" is 22, so a name
    // inserted in between would shift those after it.
    static const QStringList names{
        u"User connects"_s,
        u"Join time is over"_s,
        u"Task starts"_s,
        u"User crashed"_s,
        u"User completed Task"_s,
        u"User ask for TASKINFO"_s,
        u"User turned turnpoint"_s,
        u"User entered cloud"_s,
        u"User tested flutter"_s,
        u"User released"_s,
        u"User entered penalty zone"_s,
        u"User left penalty zone"_s,
        u"User found an outstanding lift"_s,
        u"User broke the tow rope"_s,
        u"User got trouble with towplane"_s,
        u"User repaired plane on the fly"_s,
        u"User ask for SERVERINFO"_s,
        u"User landed"_s,
        u"User landed without finishing"_s,
        u"User joined game"_s,
        u"Task is a Condor Club Task"_s,
        u"User ask for RULES"_s,
        u"User started task"_s,
        u"User left cloud"_s,
        u"User got penalty for wrong window entrance"_s,
        u"User got penalty for touching window"_s,
        u"User eating tail knuckle"_s,
        u"User likes gforces"_s,
        u"User ripped wing"_s,
        u"User collided with someone"_s,
        u"User has trouble with winch"_s,
    };
    return names;
}

const QStringList& EditorNames()
{
    static const QStringList names = [] {
        QStringList editorNames = Names();
        // Writing to the copy detaches it, so the list that Names returns keeps its own entry.
        editorNames[TaskIsCondorClubTask] = u"Task is a CTDB Task"_s;
        return editorNames;
    }();
    return names;
}

} // namespace AutomaticTextEvent
