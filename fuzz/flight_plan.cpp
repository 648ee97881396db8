// The flight plan file as the simulator's planner and its users leave it: loading it, saving it under
// another name, and the promise that a flight plan this program saved loads and saves back unchanged.
#include "FuzzSupport.h"
#include "IniByteStability.h"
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

TIniDocument::Encoding encodingOf(const QByteArray& bytes)
{
    TIniDocument ini;
    ini.loadFromBytes(bytes, TIniDocument::Encoding::SystemCodePage);
    return ini.encoding();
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
    fuzzing::check(input.Save(pathText(folder / "first.fpl")), "a flight plan could not be saved");

    TTaskFile first(pathText(folder / "first.fpl"));
    checkSameTurnpoints(input, first);
    fuzzing::check(first.Save(pathText(folder / "second.fpl")),
                   "a saved flight plan could not be saved again");
    const std::string firstBytes = fuzzing::readFile(folder / "first.fpl");
    const std::string secondBytes = fuzzing::readFile(folder / "second.fpl");
    // Bytes the INI document itself does not keep yet are not the flight plan's to keep.
    const QByteArray saved = QByteArray::fromStdString(firstBytes);
    if (fuzzing::promisesSameBytes(saved, encodingOf(saved))) {
        fuzzing::check(firstBytes == secondBytes, "a saved flight plan saves back otherwise");
    }
    return 0;
}
