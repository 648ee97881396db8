#include "widgets/PictureIcons.h"

#include <map>

using namespace Qt::Literals::StringLiterals;

// The resource of a static library is registered by hand: nothing else refers to it. Outside any
// namespace, where the registration function is defined.
static void loadIcons()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

QString PictureResource(TPicture picture)
{
    switch (picture) {
    case TPicture::Server:
        return u":/icons/server.svg"_s;
    case TPicture::NotExecuted:
        return u":/icons/status-not-executed.svg"_s;
    case TPicture::Executed:
        return u":/icons/status-executed.svg"_s;
    case TPicture::TaskOnline:
        return u":/icons/status-task-online.svg"_s;
    case TPicture::FlightStarted:
        return u":/icons/status-flight-started.svg"_s;
    case TPicture::StartFlight:
        return u":/icons/start-flight.svg"_s;
    case TPicture::CloseServer:
        return u":/icons/close-server.svg"_s;
    case TPicture::ShowWindow:
        return u":/icons/show-window.svg"_s;
    case TPicture::HideWindow:
        return u":/icons/hide-window.svg"_s;
    case TPicture::DontShutdown:
        return u":/icons/dont-shutdown.svg"_s;
    case TPicture::Shutdown:
        return u":/icons/shutdown.svg"_s;
    case TPicture::Hibernate:
        return u":/icons/hibernate.svg"_s;
    }
    return QString();
}

QIcon PictureIcon(TPicture picture)
{
    loadIcons();
    // One icon per picture: views that show it again find it unchanged (same cache key).
    static std::map<TPicture, QIcon> icons;
    auto known = icons.find(picture);
    if (known == icons.end()) {
        known = icons.emplace(picture, QIcon(PictureResource(picture))).first;
    }
    return known->second;
}

QIcon ProgramIcon()
{
    loadIcons();
    return QIcon(u":/icons/pendrel.svg"_s);
}

QIcon KickUserIcon()
{
    loadIcons();
    return QIcon(u":/icons/kick-user.svg"_s);
}
