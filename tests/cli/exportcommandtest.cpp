// The command with a component that fails in ways it was never promised not
// to: whatever it throws, the run ends in words and exit code 1.

#include "cli/exitcode.h"
#include "cli/exportcommand.h"
#include "platform/deviceaccesserror.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace orvandel::cli {
namespace {

// A provider whose adapter cannot be had: openAdapter runs `fail`.
class FailingProvider final : public platform::DeviceAccessProvider
{
public:
    explicit FailingProvider(std::function<void()> fail) : m_fail(std::move(fail)) { }

    std::unique_ptr<platform::BusAdapter> openAdapter() override
    {
        // In these tests m_fail throws, so the return after it is only reached by a function that
        // comes back normally.
        m_fail();
        return nullptr;
    }
    std::unique_ptr<platform::LoggerDevice> newLoggerDevice() override { return nullptr; }

private:
    std::function<void()> m_fail;
};

// The first two cases get a provider and fail when its adapter is opened; the others fail earlier,
// in the factory itself, by throwing or by returning null. Both paths have to end in the same way.
TEST(ExportCommandTest, AnythingThrownEndsTheRunWithItsReasonAndExitCode1)
{
    const auto failingAdapter = [](std::function<void()> fail) {
        // Captures by copy, so the factory still owns its function after failingAdapter has
        // returned, and can make more than one provider.
        return [fail] { return std::make_unique<FailingProvider>(fail); };
    };
    const struct
    {
        const char *what;
        ExportCommand::ProviderFactory createProvider;
        const char *errors;
    } cases[] = {
        {"the download throws something that is not an exception",
         failingAdapter([] { throw 42; }),
         "The download failed for a reason it could not name.\n"},
        {"the download throws an exception the component should not",
         failingAdapter([] { throw std::runtime_error("adapter table corrupt"); }),
         "adapter table corrupt\n"},
        {"the provider cannot be made",
         [] () -> std::unique_ptr<platform::DeviceAccessProvider> {
             // A lambda whose body only throws would have return type void, which does not fit the
             // factory type, so these cases spell out theirs.
             throw platform::DeviceAccessError(QStringLiteral("The component is too old."));
         },
         "The component is too old.\n"},
        {"making the provider throws an exception of another kind",
         [] () -> std::unique_ptr<platform::DeviceAccessProvider> {
             throw std::runtime_error("no registry");
         },
         "no registry\n"},
        {"making the provider throws something that is not an exception",
         [] () -> std::unique_ptr<platform::DeviceAccessProvider> { throw 7; },
         "The download failed for a reason it could not name.\n"},
        {"no provider is made",
         [] { return std::unique_ptr<platform::DeviceAccessProvider>(); },
         "The device-access component gave no provider.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray output;
        QByteArray errors;
        QBuffer outputBuffer(&output);
        QBuffer errorBuffer(&errors);
        outputBuffer.open(QIODevice::WriteOnly);
        errorBuffer.open(QIODevice::WriteOnly);
        ExportCommand command({}, c.createProvider, {outputBuffer, errorBuffer, false});
        // An exception that escaped run() would fail the test here, so this also checks that
        // nothing thrown gets past the command.
        EXPECT_EQ(command.run(), ExitCode::Failed);
        EXPECT_TRUE(output.isEmpty());
        // Compares the whole text, so an extra line or a missing line break fails as well. For a
        // standard exception that text is its what() and a line break.
        EXPECT_EQ(errors, QByteArray(c.errors));
    }
}

} // namespace
} // namespace orvandel::cli
