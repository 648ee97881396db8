// The server program's language file, from which the server window's title and status texts are
// read: whatever it holds, every text with an English default is there.
#include "FuzzSupport.h"
#include "serverwindow/CondorTranslation.h"

#include <QString>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzzing::scratchFolder() / "condor";
    fuzzing::writeFile(folder / "GUI" / "Languages" / "DS" / "DS_Fuzz.lng",
                       std::string_view(reinterpret_cast<const char*>(data), size));

    const TCondorTranslation translation(QString::fromStdString(folder.string()), u"Fuzz"_s, u"2.2.0"_s);
    for (const QString* text :
         {&translation.ServerWindowTitle(), &translation.ServerISNotRunning(), &translation.ServerTime(),
          &translation.ServerStatus(), &translation.ServerLeader(), &translation.ServerDistanceFlown(),
          &translation.ServerStopJoin(), &translation.ServerJoiningEnabled(),
          &translation.ServerRaceStart()}) {
        fuzzing::check(!text->isEmpty(), "a text with an English default is empty");
    }
    return 0;
}
