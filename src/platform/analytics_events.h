#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

std::string_view dependencyStatusName(DependencyStatus status);

// The analytics service's default application object.
struct AnalyticsApp {
    std::string name;
};

struct AnalyticsParameter {
    std::string name;
    std::string value;
};

class AnalyticsEvents {
  public:
    virtual ~AnalyticsEvents() = default;
    // Asynchronous; `done` runs later on the main thread with the resulting status.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual std::shared_ptr<AnalyticsApp> defaultApp() = 0;
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace wf
