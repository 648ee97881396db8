// Power actions through logind, the system's power service on Linux.
#include "platform/Power.h"

#ifdef PENDREL_HAVE_SDBUS
#include <systemd/sd-bus.h>
#endif

namespace platform {

namespace {

class LogindPower final : public Power
{
public:
    bool shutdown(ShutdownAction action, bool) override
    {
        return call(action == ShutdownAction::Reboot ? "Reboot" : "PowerOff");
    }
    bool hibernate() override { return call("Hibernate"); }

private:
    static bool call(const char* method)
    {
#ifdef PENDREL_HAVE_SDBUS
        sd_bus* bus = nullptr;
        if (sd_bus_open_system(&bus) < 0) {
            return false;
        }
        sd_bus_error error{}; // the empty error, as SD_BUS_ERROR_NULL spells it in C
        const int result = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                              "org.freedesktop.login1.Manager", method, &error, nullptr, "b", 0);
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(bus);
        return result >= 0;
#else
        (void)method;
        return false;
#endif
    }
};

} // namespace

std::unique_ptr<Power> createSystemPower() { return std::make_unique<LogindPower>(); }

} // namespace platform
