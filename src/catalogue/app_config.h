#pragma once

#include <string>
#include <string_view>

#include "platform/json.h"

namespace wf {

// The deployment settings, read from JSON files in layers (the shipped config/wrenfold.json, then
// the machine's and the user's files, then --config), each file overriding the members it names.
// A setting missing from every file keeps the default below; one of the wrong type makes the whole
// file fail to load, so a typo never silently points the app somewhere else. Credentials are
// settings like any other: nothing here logs or reports a value, only names.
struct AppConfig {
    // Base URL of the app service; "stg-" anywhere in it selects staging.
    std::string apiURL = "http://127.0.0.1:8640";
    // The default storage bucket; the bucket-URL service's answer replaces it at start.
    std::string globalBucketURL = "http://127.0.0.1:8640/Rivadiv";
    std::string chinaBucketURL = "http://127.0.0.1:8640/cn/Rivadiv";
    std::string bucketURLEndpoint = "http://127.0.0.1:8640/api/v1/promotion/phonicsblob";
    std::string bucketURLStagingEndpoint = "http://127.0.0.1:8640/stg-api/api/v1/promotion/phonicsblob";
    // Package name or bundle identifier; ".cn" in it selects the China edition.
    std::string applicationId = "org.wrenfold.readers";
    // App-version check: the app-info service, its Basic client credential (only the settings file
    // holds it), the store pages (the application identifier is appended) and this build's number.
    std::string appInfoURL = "http://127.0.0.1:8640";
    std::string appInfoCredential;
    std::string playStoreURL = "market://details?id=";
    std::string appStoreURL = "itms-apps://itunes.apple.com/app/";
    int buildVersionNumber = 1;
    // The app service's staging base URL; putting it in apiURL runs the app against staging.
    std::string apiStagingURL = "http://127.0.0.1:8640/stg-api";
    // App service credentials per edition (GUIDs); only the settings file holds their values.
    std::string chinaAppId;
    std::string globalAppId;
    std::string chinaClientId;
    std::string globalClientId;
    std::string chinaClientSecret;
    std::string globalClientSecret;
    // Page-view hits: collector, property, the one client id, document host and location.
    std::string analyticsEndpoint = "http://127.0.0.1:8640/collect";
    std::string analyticsTrackingId = "UA-000000-1";
    std::string analyticsClientId = "00000000-0000-4000-8000-000000000000";
    std::string analyticsDocumentHost = "org.wrenfold.readers";
    std::string analyticsDocumentLocation = "https://readers.wrenfold.org/";
    // Off: no page-view hit leaves the app, and the log says so once.
    bool pageViewHits = true;
    // The settings panel's contact form writes to this address.
    std::string supportEmail = "support@readers.wrenfold.org";
    // Puts the grown-ups' question in front of every link that leaves the app, not only in front
    // of the settings panel's links page (which always has it).
    bool gateEveryExit = false;
    // Every request gives up (as a network error) when the connection is not set up within the
    // connect time-out, or when fewer than `lowSpeedLimitBytesPerSecond` arrive for
    // `lowSpeedTimeSeconds` in a row, so a server that stalls never holds a screen forever.
    int connectTimeoutSeconds = 30;
    int lowSpeedLimitBytesPerSecond = 1;
    int lowSpeedTimeSeconds = 30;
    // Before an archive is unpacked, its declared sizes must fit on the device with this much to
    // spare, and add up to at most this many times the archive's own size (beyond 64 MB).
    int unpackSpareMegabytes = 50;
    int unpackMaxRatio = 100;
    // A PEM file of the CA certificates that server certificates are checked against instead of
    // the system's, for a private deployment or a test CA; empty: the system's. Never switches
    // the check off.
    std::string caFile;
    // The proxy every request goes through ("http://cache.school.example:3128"), for a classroom
    // whose machines share one cache; empty: the standard http_proxy / https_proxy / no_proxy
    // variables decide. It may carry a user and password, so it is never logged.
    std::string proxy;
    // A reader download that broke off keeps what it received for this many days, to go on from
    // there; older partial files, and those of a reader whose version changed, go at start.
    int partialDownloadDays = 7;
    // The lesson browser holds a whole package archive in memory; a larger download is refused.
    int lessonPackageMaxMegabytes = 512;

    // Decoded covers kept beyond those on screen, in megabytes (a cover is about 2.3 MB).
    int coverCacheMegabytes = 512;

    // The one list of settings: a new setting is a member above plus one line here. `Self` is
    // AppConfig or const AppConfig, so reading and writing share the list.
    template <typename Self, typename Visitor>
    static void visitSettings(Self& self, Visitor&& visit) {
        visit("apiURL", self.apiURL);
        visit("globalBucketURL", self.globalBucketURL);
        visit("chinaBucketURL", self.chinaBucketURL);
        visit("bucketURLEndpoint", self.bucketURLEndpoint);
        visit("bucketURLStagingEndpoint", self.bucketURLStagingEndpoint);
        visit("applicationId", self.applicationId);
        visit("appInfoURL", self.appInfoURL);
        visit("appInfoCredential", self.appInfoCredential);
        visit("playStoreURL", self.playStoreURL);
        visit("appStoreURL", self.appStoreURL);
        visit("buildVersionNumber", self.buildVersionNumber);
        visit("apiStagingURL", self.apiStagingURL);
        visit("chinaAppId", self.chinaAppId);
        visit("globalAppId", self.globalAppId);
        visit("chinaClientId", self.chinaClientId);
        visit("globalClientId", self.globalClientId);
        visit("chinaClientSecret", self.chinaClientSecret);
        visit("globalClientSecret", self.globalClientSecret);
        visit("analyticsEndpoint", self.analyticsEndpoint);
        visit("coverCacheMegabytes", self.coverCacheMegabytes);
        visit("analyticsTrackingId", self.analyticsTrackingId);
        visit("analyticsClientId", self.analyticsClientId);
        visit("analyticsDocumentHost", self.analyticsDocumentHost);
        visit("analyticsDocumentLocation", self.analyticsDocumentLocation);
        visit("pageViewHits", self.pageViewHits);
        visit("supportEmail", self.supportEmail);
        visit("gateEveryExit", self.gateEveryExit);
        visit("connectTimeoutSeconds", self.connectTimeoutSeconds);
        visit("lowSpeedLimitBytesPerSecond", self.lowSpeedLimitBytesPerSecond);
        visit("lowSpeedTimeSeconds", self.lowSpeedTimeSeconds);
        visit("unpackSpareMegabytes", self.unpackSpareMegabytes);
        visit("unpackMaxRatio", self.unpackMaxRatio);
        visit("caFile", self.caFile);
        visit("proxy", self.proxy);
        visit("partialDownloadDays", self.partialDownloadDays);
        visit("lessonPackageMaxMegabytes", self.lessonPackageMaxMegabytes);
    }

    void fields(JsonFields& f);
    // Fails `reader` on a number below what its setting can mean.
    void checkBounds(JsonReader& reader) const;

    // The members the text names, over `base`; the others keep base's values.
    static Result<AppConfig> fromJsonText(std::string_view text, const AppConfig& base);
    static Result<AppConfig> fromJsonText(std::string_view text) { return fromJsonText(text, AppConfig()); }
    // The error names the file and the fault; a missing file is an error, not the defaults.
    static Result<AppConfig> load(const std::string& path, const AppConfig& base);
    static Result<AppConfig> load(const std::string& path) { return load(path, AppConfig()); }
};

}  // namespace wf
