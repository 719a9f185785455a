#pragma once

#include "operation.h"

#include "platform/deviceaccesserror.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>

namespace orvandel::devicesim {

// Appends one line per call to a file (format in README.md), each written
// whole and at once, so another process reading the file sees every call that
// ended, in order, even if this one is killed right after.
class CallTrace final
{
public:
    // The environment variable that names the trace file.
    static constexpr char variable[] = "DEVICESIM_TRACE";
    // Null when the variable is unset or empty, or when the file cannot be
    // opened (said on standard error): calls then run untraced.
    static std::shared_ptr<CallTrace> fromEnvironment();

    enum class Outcome { Returned, Answered, Failed };

    // Opens the file for appending, creating it if need be.
    explicit CallTrace(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    // Runs `work` as the call and appends its outcome: returned, the answer,
    // or failed with the error's text, which is then thrown on. `trace` may be null.
    template<typename Work>
    static auto record(CallTrace *trace, Operation operation, const QString &argument, Work &&work)
        -> decltype(work());

    // One line, without its newline: tab-separated, each field escaped.
    static QByteArray line(Operation operation, const QString &argument, Outcome outcome,
                           const QString &detail);
    // An answer as "type:value", with the type named as in bus descriptions.
    static QString answerText(const QVariant &answer);

    void append(Operation operation, const QString &argument, Outcome outcome, const QString &detail);

private:
    std::mutex m_mutex;
    QFile m_file;
    bool m_warned = false;
};

template<typename Work>
auto CallTrace::record(CallTrace *trace, Operation operation, const QString &argument, Work &&work)
    -> decltype(work())
{
    using Result = decltype(work());
    if (!trace)
        return work();
    try {
        if constexpr (std::is_void_v<Result>) {
            work();
            trace->append(operation, argument, Outcome::Returned, {});
        } else {
            Result result = work();
            if constexpr (std::is_same_v<Result, QVariant>)
                trace->append(operation, argument, Outcome::Answered, answerText(result));
            else
                trace->append(operation, argument, Outcome::Returned, {});
            return result;
        }
    } catch (const platform::DeviceAccessError &error) {
        trace->append(operation, argument, Outcome::Failed, error.message());
        throw;
    } catch (const std::exception &error) {
        trace->append(operation, argument, Outcome::Failed, QString::fromLocal8Bit(error.what()));
        throw;
    }
}

} // namespace orvandel::devicesim
