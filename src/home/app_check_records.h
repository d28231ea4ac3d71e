#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace wf {

// The app-info service's reply to get_app_info. Members are matched by name and a member missing
// from the reply stays absent; the ones the version check does not use are carried so the record
// can be written back (and logged) as it came.

// One platform's published version.
struct AppCheckAppVer {
    std::optional<int32_t> app_ver;
    std::optional<std::string> app_display_ver;

    void fields(JsonFields& f);
};

struct AppCheckAppVersions {
    std::optional<AppCheckAppVer> android;
    std::optional<AppCheckAppVer> ios;
    std::optional<AppCheckAppVer> windows;
    std::optional<AppCheckAppVer> mac;

    void fields(JsonFields& f);
};

struct AppCheckData {
    std::optional<std::string> app_id;
    std::optional<std::string> app_name;
    std::optional<std::string> app_installer_win_url;
    std::optional<int32_t> app_installer_win_size;
    std::optional<std::string> app_installer_osx_url;
    std::optional<int32_t> app_installer_osx_size;
    std::optional<std::string> app_change_log_path_contents;
    std::optional<AppCheckAppVersions> app_versions;

    void fields(JsonFields& f);
};

struct AppCheckReturn {
    std::optional<AppCheckData> app;

    void fields(JsonFields& f);

    static Result<AppCheckReturn> fromJsonText(std::string_view text);
};

}  // namespace wf
