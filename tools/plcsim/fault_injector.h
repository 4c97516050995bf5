#pragma once

#include <cstdint>
#include <random>

namespace plcsim {

// Probabilities (0 to 1) and the fixed delay of the faults to inject.
struct TFaultSettings {
    double dropProbability = 0;
    double duplicateProbability = 0;
    double badIdProbability = 0;
    double badCrcProbability = 0;
    double garbageProbability = 0;
    uint32_t delayMs = 0;
    uint64_t seed = 1;
};

enum class EBadId { NONE, PREVIOUS, UNRELATED };
enum class EGarbage { NONE, RANDOM_FRAME, TRUNCATED };

// The faults chosen for the answer to one request.
struct TFaultPlan {
    bool drop = false;
    bool duplicate = false;
    EBadId badId = EBadId::NONE;
    // Added to the message id for EBadId::UNRELATED: never 0 or 255, so the
    // id is neither the right one nor the previous one.
    uint8_t unrelatedOffset = 0;
    bool badCrc = false;
    EGarbage garbage = EGarbage::NONE;
    // Random bytes for garbage frames and the cut point of truncated ones.
    uint64_t garbageSeed = 0;
    uint32_t delayMs = 0;

    bool IsClean() const {
        return !drop && !duplicate && badId == EBadId::NONE && !badCrc && garbage == EGarbage::NONE;
    }
};

// Draws fault plans from one seeded generator. Every plan consumes the same
// number of draws whatever the probabilities, so a run is reproduced exactly
// by the same seed and the same sequence of requests.
class TFaultInjector {
public:
    explicit TFaultInjector(const TFaultSettings& settings);

    TFaultPlan PlanNext();

private:
    bool Chance(double probability);

    TFaultSettings m_Settings;
    std::mt19937_64 m_Random;
};

}  // namespace plcsim
