#include "home/app_check_records.h"

namespace wf {

void AppCheckAppVer::readJson(JsonReader& r) {
    r.optional("app_ver", app_ver);
    r.optional("app_display_ver", app_display_ver);
}

void AppCheckAppVer::writeJson(JsonWriter& w) const {
    w.member("app_ver", app_ver);
    w.member("app_display_ver", app_display_ver);
}

void AppCheckAppVersions::readJson(JsonReader& r) {
    r.optional("android", android);
    r.optional("ios", ios);
    r.optional("windows", windows);
    r.optional("mac", mac);
}

void AppCheckAppVersions::writeJson(JsonWriter& w) const {
    w.member("android", android);
    w.member("ios", ios);
    w.member("windows", windows);
    w.member("mac", mac);
}

void AppCheckData::readJson(JsonReader& r) {
    r.optional("app_id", app_id);
    r.optional("app_name", app_name);
    r.optional("app_installer_win_url", app_installer_win_url);
    r.optional("app_installer_win_size", app_installer_win_size);
    r.optional("app_installer_osx_url", app_installer_osx_url);
    r.optional("app_installer_osx_size", app_installer_osx_size);
    r.optional("app_change_log_path_contents", app_change_log_path_contents);
    r.optional("app_versions", app_versions);
}

void AppCheckData::writeJson(JsonWriter& w) const {
    w.member("app_id", app_id);
    w.member("app_name", app_name);
    w.member("app_installer_win_url", app_installer_win_url);
    w.member("app_installer_win_size", app_installer_win_size);
    w.member("app_installer_osx_url", app_installer_osx_url);
    w.member("app_installer_osx_size", app_installer_osx_size);
    w.member("app_change_log_path_contents", app_change_log_path_contents);
    w.member("app_versions", app_versions);
}

void AppCheckReturn::readJson(JsonReader& r) {
    r.optional("app", app);
}

void AppCheckReturn::writeJson(JsonWriter& w) const {
    w.member("app", app);
}

JsonResult<AppCheckReturn> AppCheckReturn::fromJsonText(std::string_view text) {
    return parseJsonRecord<AppCheckReturn>(text);
}

}  // namespace wf
