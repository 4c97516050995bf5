/*
 * Draws each request's fault plan from one seeded generator, always taking eight values per plan:
 * five Chance draws and three raw ones, whether they are used or not.
 */
#include "fault_injector.h"

namespace plcsim {

TFaultInjector::TFaultInjector(const TFaultSettings& settings) : m_Settings(settings), m_Random(settings.seed) {}

bool TFaultInjector::Chance(double probability) {
    // 53 random bits as a fraction in [0, 1): the same draw on every platform.
    const double draw = static_cast<double>(m_Random() >> 11) * 0x1.0p-53;
    return draw < probability;
}

TFaultPlan TFaultInjector::PlanNext() {
    TFaultPlan plan;
    plan.drop = Chance(m_Settings.dropProbability);
    plan.duplicate = Chance(m_Settings.duplicateProbability);
    const bool badId = Chance(m_Settings.badIdProbability);
    const uint64_t idChoice = m_Random();
    plan.badCrc = Chance(m_Settings.badCrcProbability);
    const bool garbage = Chance(m_Settings.garbageProbability);
    const uint64_t garbageChoice = m_Random();
    plan.garbageSeed = m_Random();
    if (badId) {
        // The low bit of idChoice picks the kind and the remaining bits give an offset from 1 to
        // 253.
        plan.badId = (idChoice & 1) ? EBadId::PREVIOUS : EBadId::UNRELATED;
        plan.unrelatedOffset = static_cast<uint8_t>(1 + (idChoice >> 1) % 253);
    }
    if (garbage)
        plan.garbage = (garbageChoice & 1) ? EGarbage::RANDOM_FRAME : EGarbage::TRUNCATED;
    plan.delayMs = m_Settings.delayMs;
    return plan;
}

}  // namespace plcsim
