// A stand-in motion library for tests: scripted answers per operation and a log of calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/ketrix/api/ketrix.h"

class KtxRecordingFake {
  public:
    // The one fake behind the table (a C table cannot carry an object).
    static KtxRecordingFake& Instance();
    const KtxApi* Table() const;

    // Back to the defaults: every controller opens as handle (number + 1) and a handle names
    // controller (handle - 1), four axes, every axis with status 0 and readings 0.0, every other
    // operation answering 0.
    void Reset();

    void SetOpenResult(std::int16_t controller, std::int16_t result);
    void SetAxisCount(std::int16_t count);
    void SetCondition(std::int16_t axis, std::int16_t condition, bool holds);
    // KtxDecodeStatus of exactly this status word and condition answers `answer`, whatever the
    // bits say (a library may answer any nonzero value for "holds", or an error code).
    void SetDecodeAnswer(std::uint32_t status, std::int16_t condition, std::int16_t answer);
    void SetPosition(std::int16_t axis, double value);
    void SetVelocity(std::int16_t axis, double value);
    void SetFollowingError(std::int16_t axis, double value);
    // Results of the next KtxCheckError calls, in order; 0 once they are used up.
    void QueueCheckError(std::int16_t result);
    void SetErrorText(std::int16_t code, std::string text);
    // Every later call of `operation` (e.g. "KtxGetPosition") answers `result`.
    void SetResult(const std::string& operation, std::int16_t result);

    // The controller list (by default controllers 0 and 1, four axes each) and the parameters
    // each axis answers (by default a valid set that differs by axis). KtxSetAxisParameters
    // replaces an axis's parameters when its scripted result is 0.
    void SetControllers(std::vector<KtxControllerInfo> controllers);
    const std::vector<KtxControllerInfo>& Controllers() const { return controllers_; }
    void SetAxisParameters(std::int16_t axis, const KtxAxisParameters& parameters);
    KtxAxisParameters AxisParameters(std::int16_t axis) const;

    std::uint32_t StatusWord(std::int16_t axis) const;

    struct Call {
        std::string operation;
        std::vector<double> args;  // numeric arguments in order (window and texts left out)
    };
    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Benchmarks measure the caller, not the log: with recording off no call is kept.
    void SetRecording(bool on) { recording_ = on; }

    // Used by the table's entry points.
    void Record(const char* operation, std::vector<double> args);
    std::int16_t ResultOf(const char* operation, std::int16_t fallback) const;
    std::int16_t OpenResult(std::int16_t controller) const;
    std::int16_t AxisCountValue() const { return axisCount_; }
    double Reading(int kind, std::int16_t axis) const;
    std::int16_t NextCheckError();
    std::int16_t DecodeAnswer(std::uint32_t status, std::int16_t condition) const;
    std::string ErrorTextOf(std::int16_t code) const;

  private:
    KtxRecordingFake() { Reset(); }
    static KtxControllerInfo FakeController(std::int16_t number);
    std::map<std::int16_t, std::int16_t> openResults_;
    std::int16_t axisCount_ = 4;
    std::map<std::int16_t, std::uint32_t> status_;
    std::map<std::pair<std::uint32_t, std::int16_t>, std::int16_t> decodeAnswers_;
    std::map<std::pair<int, std::int16_t>, double> readings_;
    std::vector<std::int16_t> checkErrors_;
    std::map<std::int16_t, std::string> errorTexts_;
    std::map<std::string, std::int16_t> results_;
    std::vector<KtxControllerInfo> controllers_;
    std::map<std::int16_t, KtxAxisParameters> axisParameters_;
    std::vector<Call> calls_;
    bool recording_ = true;
};
