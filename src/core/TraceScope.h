#pragma once

#include "core/Secret.h"
#include "core/TraceLog.h"
#include "core/TextFunctions.h"

#include <QString>

#include <concepts>
#include <type_traits>

// The text a traced value is shown as.
inline QString TraceValue(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
inline QString TraceValue(const QString& value) { return value; }
inline QString TraceValue(const TSecret& value) { return MaskSecret(value); }
inline QString TraceValue(double value) { return RealToText(value); }
template <std::integral T>
    requires(!std::same_as<T, bool>)
QString TraceValue(T value)
{
    return QString::number(value);
}

// Writes the BEGIN line of a method where it is made and the END line where it goes out of scope.
// With tracing off it costs one test of a flag: the parameter text is only made when it is written.
//
//     TTraceScope trace("TframeServer.CheckServer", [&] { return u"serverIndex="_s + TraceValue(index); });
//     ...
//     trace.setResult(ok);
class TTraceScope
{
public:
    explicit TTraceScope(const char* methodName) : fActive(trace_detail::gDetailActive)
    {
        if (fActive) [[unlikely]] {
            begin(methodName, QString());
        }
    }

    template <std::invocable MakeParameters>
    TTraceScope(const char* methodName, MakeParameters&& makeParameters) : fActive(trace_detail::gDetailActive)
    {
        if (fActive) [[unlikely]] {
            begin(methodName, makeParameters());
        }
    }

    ~TTraceScope()
    {
        if (fActive) [[unlikely]] {
            end();
        }
    }

    TTraceScope(const TTraceScope&) = delete;
    TTraceScope& operator=(const TTraceScope&) = delete;

    template <typename T>
    void setResult(const T& value)
    {
        if (fActive) [[unlikely]] {
            fResult = QStringLiteral("Result=") + TraceValue(value);
        }
    }

private:
    static void begin(const char* methodName, const QString& parameters)
    {
        if (TTraceLog* trace = TTraceLog::Installed()) {
            trace->TraceBegin(QString::fromUtf8(methodName), parameters);
        }
    }
    void end()
    {
        if (TTraceLog* trace = TTraceLog::Installed()) {
            trace->TraceEnd(fResult);
        }
    }

    bool fActive;
    QString fResult;
};
