/*
 * Google Mock versions of the platform interfaces for a bus adapter, a logger device, its sample
 * log and the provider that hands out the first two. Each test sets the answers and the expected
 * calls itself. Most answers are QVariants, so a test can return a number, a text, a null or an
 * unfitting type.
 */
#pragma once

#include "platform/busadapter.h"
#include "platform/deviceaccessprovider.h"
#include "platform/loggerdevice.h"
#include "platform/recordingstate.h"
#include "platform/samplelog.h"
#include "tests/support/qtprinters.h"

#include <QString>
#include <QVariant>

#include <gmock/gmock.h>

namespace orvandel::testsupport {

// Google Mock checks a mock's expectations when the mock is destroyed, so they must be set before
// the code under test uses it.
class MockBusAdapter : public platform::BusAdapter
{
public:
    MOCK_METHOD(void, targetFamily, (qint16 familyCode), (override));
    MOCK_METHOD(void, beginExclusive, (bool blocking), (override));
    MOCK_METHOD(void, Reset, (), (override));
    MOCK_METHOD(void, setSearchAllDevices, (), (override));
    MOCK_METHOD(QVariant, findFirstDevice, (), (override));
    MOCK_METHOD(QVariant, getAddressAsString, (), (override));
    MOCK_METHOD(void, endExclusive, (), (override));
    MOCK_METHOD(void, freePort, (), (override));
};

class MockLoggerDevice : public platform::LoggerDevice
{
public:
    MOCK_METHOD(void, attach, (platform::BusAdapter & adapter, const QString &address), (override));
    // A unique_ptr can only be moved, so the action must move one out or make a new one at each
    // call. With no action set, Google Mock returns a null pointer.
    MOCK_METHOD(std::unique_ptr<platform::RecordingState>, readRecordingState, (), (override));
    MOCK_METHOD(QVariant, getRecordingStartMillis, (const platform::RecordingState &state),
                (override));
    MOCK_METHOD(QVariant, getFirstSampleOffsetMillis, (const platform::RecordingState &state),
                (override));
    MOCK_METHOD(QVariant, getSampleIntervalMinutes, (const platform::RecordingState &state),
                (override));
    MOCK_METHOD(std::unique_ptr<platform::SampleLog>, getSampleLog,
                (const platform::RecordingState &state), (override));
    MOCK_METHOD(QVariant, rawToCelsius, (qint32 raw), (override));
};

class MockSampleLog : public platform::SampleLog
{
public:
    MOCK_METHOD(QVariant, getSize, (), (override));
    MOCK_METHOD(QVariant, getAt, (qint64 index), (override));
};

// What these methods return belongs to the caller. A test that keeps a raw pointer to a mock it
// handed over may use it only while that owner lives.
class MockDeviceAccessProvider : public platform::DeviceAccessProvider
{
public:
    MOCK_METHOD(std::unique_ptr<platform::BusAdapter>, openAdapter, (), (override));
    MOCK_METHOD(std::unique_ptr<platform::LoggerDevice>, newLoggerDevice, (), (override));
};

// The opaque recording state; tests only check that it is the one handed back.
class FakeRecordingState final : public platform::RecordingState
{
};

} // namespace orvandel::testsupport
