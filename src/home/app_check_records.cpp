/*
 * Ties the members of the nested version records to their JSON keys, from the outer reply down to
 * one platform's version.
 */
#include "home/app_check_records.h"

namespace wf {

// The quoted keys must match the service's reply; the member names may change freely.
void AppCheckAppVer::fields(JsonFields& f) {
    f.optional("app_ver", app_ver);
    f.optional("app_display_ver", app_display_ver);
}

void AppCheckAppVersions::fields(JsonFields& f) {
    f.optional("android", android);
    f.optional("ios", ios);
    f.optional("windows", windows);
    f.optional("mac", mac);
}

void AppCheckData::fields(JsonFields& f) {
    f.optional("app_id", app_id);
    f.optional("app_name", app_name);
    f.optional("app_installer_win_url", app_installer_win_url);
    f.optional("app_installer_win_size", app_installer_win_size);
    f.optional("app_installer_osx_url", app_installer_osx_url);
    f.optional("app_installer_osx_size", app_installer_osx_size);
    f.optional("app_change_log_path_contents", app_change_log_path_contents);
    f.optional("app_versions", app_versions);
}

void AppCheckReturn::fields(JsonFields& f) {
    f.optional("app", app);
}

// Success does not promise a version: the app, its versions and the platform's entry may each be
// absent.
Result<AppCheckReturn> AppCheckReturn::fromJsonText(std::string_view text) {
    return parseJsonRecord<AppCheckReturn>(text);
}

}  // namespace wf
