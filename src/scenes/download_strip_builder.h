#pragma once

#include <functional>

namespace wf {

class GameObject;
class LessonDownloadFeedback;

// Builds the strip along the bottom of `screen` that shows a lesson download's progress, hidden:
// "downloadStatus" with its "text" and the button "cancel", which calls `onCancel`. Hands the strip
// and its text to `feedback`; both lesson browsers show their downloads on one.
void buildDownloadStrip(GameObject* screen, LessonDownloadFeedback& feedback, std::function<void()> onCancel);

}  // namespace wf
