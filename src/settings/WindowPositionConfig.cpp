#include "WindowPositionConfig.h"

#include "core/IniDocument.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Encoding = TIniDocument::Encoding;

const QString kMaximized = u"Maximized"_s;
const QString kTop = u"Top"_s;
const QString kLeft = u"Left"_s;
const QString kWidth = u"Width"_s;
const QString kHeight = u"Height"_s;
const QString kDivider = u"Divider"_s;

// The settings file as it is on disk; nothing when it exists but cannot be read, so that what it
// holds beyond the window's keys is never written over.
std::optional<TIniDocument> loadSettings(const QString& fileName)
{
    TIniDocument ini;
    if (!ini.loadFromFile(fileName, Encoding::Automatic) && QFileInfo::exists(fileName)) {
        return std::nullopt;
    }
    return ini;
}

// Writes the file back in the form it was read in; a new file is written as the settings file is.
bool updateSettings(const QString& fileName, const std::function<bool(TIniDocument&)>& change)
{
    const bool isNew = !QFileInfo::exists(fileName);
    auto ini = loadSettings(fileName);
    if (!ini || !change(*ini)) {
        return false;
    }
    return isNew ? ini->saveToFile(fileName, Encoding::Utf8WithBom, TIniDocument::LineEnding::CrLf)
                 : ini->saveToFile(fileName);
}

// Moves a coordinate back so that the window's edge at `position + size` stays within `screen`,
// and never before 0: a window larger than the screen keeps its top left corner, where its title
// bar and frame are, on the screen.
int keepOnScreen(int position, int size, int screen)
{
    if (position + size > screen) {
        position = screen - size;
    }
    return std::max(position, 0);
}

} // namespace

TWindowPositionConfig::TWindowPositionConfig(const QString& configFile, const QString& windowName)
    : fConfigFile(configFile), fSection(windowName + u"_Position"_s)
{
}

TWindowPlacement TWindowPositionConfig::Load(const TWindowPlacement& current, const QSize& screen) const
{
    const TIniDocument ini = loadSettings(fConfigFile).value_or(TIniDocument());
    const int width = ini.readInteger(fSection, kWidth, current.Normal.width());
    const int height = ini.readInteger(fSection, kHeight, current.Normal.height());
    const int top = keepOnScreen(ini.readInteger(fSection, kTop, 0), height, screen.height());
    const int left = keepOnScreen(ini.readInteger(fSection, kLeft, 0), width, screen.width());
    return {QRect(left, top, width, height), ini.readBool(fSection, kMaximized, current.Maximized)};
}

bool TWindowPositionConfig::Save(const TWindowPlacement& placement) const
{
    return updateSettings(fConfigFile, [&](TIniDocument& ini) {
        ini.writeBool(fSection, kMaximized, placement.Maximized);
        if (!placement.Maximized) {
            ini.writeInteger(fSection, kTop, placement.Normal.top());
            ini.writeInteger(fSection, kLeft, placement.Normal.left());
            ini.writeInteger(fSection, kWidth, placement.Normal.width());
            ini.writeInteger(fSection, kHeight, placement.Normal.height());
        }
        return true;
    });
}

bool TWindowPositionConfig::SaveDivider(const QString& section, int height) const
{
    return updateSettings(fConfigFile, [&](TIniDocument& ini) {
        if (!ini.hasSection(section)) {
            return false;
        }
        ini.writeInteger(section, kDivider, height);
        return true;
    });
}

int TWindowPositionConfig::LoadDivider(const QString& section, int defaultHeight) const
{
    const auto ini = loadSettings(fConfigFile);
    return ini ? ini->readInteger(section, kDivider, defaultHeight) : defaultHeight;
}
