// The flight plan file as the simulator's planner and its users leave it: loading it, saving it under
// another name, and the promise that a flight plan this program saved loads and saves back unchanged.
#include "FuzzSupport.h"
#include "flightplans/TaskFile.h"

#include <QString>

namespace {

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// A text as saved: a line break inside a value would split its line, so it is saved as a blank.
QString saved(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

void checkSameTurnpoints(const TTaskFile& a, const TTaskFile& b)
{
    fuzzing::check(a.TurnpointCount() == b.TurnpointCount() && a.PenaltyZoneCount() == b.PenaltyZoneCount(),
                   "a saved flight plan loads with other lists");
    for (std::size_t i = 0; i < a.Turnpoints.size(); ++i) {
        fuzzing::check(saved(a.Turnpoints[i].Name) == b.Turnpoints[i].Name,
                       "a saved turnpoint loads with another name");
    }
    fuzzing::check(saved(a.TaskName) == b.TaskName && saved(a.Description) == b.Description,
                   "a saved flight plan loads with another name or description");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzzing::scratchFolder();
    fuzzing::writeFile(folder / "input.fpl", std::string_view(reinterpret_cast<const char*>(data), size));

    TTaskFile input(pathText(folder / "input.fpl"));
    input.TotalDistance();
    if (!input.Save(pathText(folder / "first.fpl"))) {
        // Refused only with a reason: a file refused at loading, or letters the server cannot read.
        fuzzing::check(!input.LoadError().isEmpty() || !input.SaveError().isEmpty(),
                       "a flight plan could not be saved, and no reason is given");
        return 0;
    }

    TTaskFile first(pathText(folder / "first.fpl"));
    checkSameTurnpoints(input, first);
    fuzzing::check(first.Save(pathText(folder / "second.fpl")),
                   "a saved flight plan could not be saved again");
    const std::string firstBytes = fuzzing::readFile(folder / "first.fpl");
    const std::string secondBytes = fuzzing::readFile(folder / "second.fpl");
    fuzzing::check(firstBytes == secondBytes, "a saved flight plan saves back otherwise");
    return 0;
}
