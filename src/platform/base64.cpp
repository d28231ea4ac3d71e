#include "platform/base64.h"

#include <glib.h>

namespace wf {

std::string base64Encode(std::string_view bytes) {
    // GLib's encoder, which every shell already loads, written straight into the result; the
    // buffer sizes are those its documentation gives for a run without line breaks.
    std::string out((bytes.size() / 3 + 1) * 4 + 4, '\0');
    gint state = 0;
    gint save = 0;
    gsize length = g_base64_encode_step(reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), FALSE,
                                        out.data(), &state, &save);
    length += g_base64_encode_close(FALSE, out.data() + length, &state, &save);
    out.resize(length);
    return out;
}

}  // namespace wf
