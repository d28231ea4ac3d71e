/*
 * At start it asks the event service to check its dependencies and keeps the service's default
 * application object once they are available. Logging an event doesn't wait for that answer: the
 * flat list is paired up and handed to the same service at once.
 */
#include "analytics/analytics_manager.h"

#include "engine/log.h"
#include "engine/ref.h"

namespace wf {

void AnalyticsManager::start() {
    // The answer comes later; the manager may be gone by then.
    Ref<AnalyticsManager> self(this);
    events->checkAndFixDependencies([self](DependencyStatus status) {
        AnalyticsManager* manager = self.get();
        if (!manager)
            return;
        if (status == DependencyStatus::Available) {
            manager->app = manager->events->defaultApp();
        } else {
            Log::error("AnalyticsManager: Could not resolve all analytics dependencies: " +
                       std::string(dependencyStatusName(status)));
        }
    });
}

void AnalyticsManager::LogEvent(const std::string& eventId, const std::vector<std::string>& para) {
    std::vector<AnalyticsParameter> parameters;
    // Five strings give two pairs, at i = 0 and i = 2.
    for (size_t i = 0; i + 1 < para.size(); i += 2)
        parameters.push_back({para[i], para[i + 1]});
    events->logEvent(eventId, parameters);
}

}  // namespace wf
