// Fontconfig and cairo keep process-wide caches until told to let go; the sanitizer build's leak
// check would report them. Handed back once every test (and every renderer) is done.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

class FontCacheRelease : public ::testing::Environment {
  public:
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

const auto* const g_release = ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

}  // namespace
