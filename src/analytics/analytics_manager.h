#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/not_null.h"
#include "platform/analytics_events.h"

namespace wf {

// Starts the platform's analytics event service with its screen and hands named events to it.
class AnalyticsManager : public Cloneable<AnalyticsManager, Behaviour> {
  public:
    explicit AnalyticsManager(AnalyticsEvents& events) : events(events) {}
    // A copy waits for its own initialisation.
    AnalyticsManager(const AnalyticsManager& other) : Cloneable(other), events(other.events) {}

    // Not owned; the app keeps the service alive longer than the scene.
    NotNull<AnalyticsEvents> events;
    // The service's default application object, once its dependencies are known to be available.
    std::shared_ptr<AnalyticsApp> app;

    void start() override;
    // `para` is name, value, name, value, ...; a name left without a value at the end is dropped.
    void LogEvent(const std::string& eventId, const std::vector<std::string>& para);
};

}  // namespace wf
