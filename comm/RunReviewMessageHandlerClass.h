#pragma once

#include <QString>
#include <cstdint>

// The review indices that the run checks and run ends give by name.
namespace RunReviewIndex {
inline constexpr int phase1Time = 0;
inline constexpr int phase1Temperature = 1;
inline constexpr int speedProfile = 2;
inline constexpr int phase2Temperature = 3;
inline constexpr int phase3Time = 4;
inline constexpr int phase3Temperature = 5;
inline constexpr int runTime = 6;
inline constexpr int operatorStop = 7;
inline constexpr int noCentrifugation = 9;
inline constexpr int switchedOffWhileRecording = 10;
inline constexpr int busStopWhileRecording = 11;
inline constexpr int setValuesInvalid = 13;
inline constexpr int centrifugeLostWhileRecording = 19;
inline constexpr int interfaceEndedWhileRecording = 20;
} // namespace RunReviewIndex

// The run checks and run cycles produce a review index; a run stores the review code of
// that index, and texts and units are found by the code.  The configuration's review locks
// are indexed by the index, so the two numberings must not be mixed up.
class TRunReviewMessageHandler
{
public:
    // 0 for an index without a review.
    std::int32_t getReviewCode(std::uint8_t index) const;
    // Empty for a code without a review.
    void getReviewText(std::int32_t code, QString& text) const;
    // "s", "°C", "rpm", or empty for a review without a value unit or an unknown code.
    void getReviewUnit(std::int32_t code, QString& text) const;
};

extern TRunReviewMessageHandler* const RunReviewMessageHandler;
